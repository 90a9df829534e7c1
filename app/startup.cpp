// The start-up before the game: options over the settings file, handed to the host; --help and
// --version; the data folder's root.
#include "app/startup.h"

#include "app/build_info.h"
#include "app/data_folder.h"
#include "app/options.h"
#include "app/program_icon.h"
#include "app/recorder.h"
#include "app/recording.h"
#include "app/recording_check.h"
#include "app/recording_link.h"
#include "app/scores.h"
#include "app/settings_file.h"
#include "app/usage.h"
#include "game/asset_table.h"
#include "platform/platform.h"
#include "platform/utf8_path.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#ifdef _WIN32
#include <process.h>
#else
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_USAGE = 2;
constexpr int ERROR_SIZE = 200;
// A window program without a console (Windows) says what it has to say in message boxes.
#ifdef _WIN32
constexpr bool TEXT_IN_BOXES = true;
#else
constexpr bool TEXT_IN_BOXES = false;
#endif

// What the start-up keeps while the game runs: the settings file and what the host last held,
// so that a reported change writes only what changed over the file's own values.
struct AppState {
    std::string settings_path; // empty: the host keeps no settings
    PlatformSettings reported; // as the run started, then as the host last reported them
    bool write_failed;         // warned once already
    std::string play_file;     // --play's recording, a link or a file named from where it started
};

AppState& app() {
    static AppState state{};
    return state;
}

std::vector<std::string> data_places() {
    return app_data_places(app_executable_folder(), app_build_installed_data_from_bin,
                           app_build_installed_data);
}

std::string replays_folder();

std::string usage_text() {
    std::vector<std::string> folders;
    for (const std::string& place : data_places()) folders.push_back(app_data_folder_name(place));
    if (TEXT_IN_BOXES) return app_usage_box_text(app_settings_path(), folders);
    return app_usage_text(app_settings_path(), replays_folder(), folders);
}

std::string bad_option_text(const char* error) {
    if (TEXT_IN_BOXES) return app_usage_box_bad_option(error);
    return "vellanor: " + std::string(error) + "\n\n" + usage_text();
}

// The text of --help, --version or a bad option: on the standard stream, or in a message box.
void show_text(const std::string& text, std::FILE* out, int32_t icon) {
    if (TEXT_IN_BOXES) {
        platform()->message_box("Vellanor", icon, text.c_str());
    } else {
        std::fputs(text.c_str(), out);
    }
}

// The first file of the asset table, as a name inside the data folder: a `data` without it is
// someone else's.
std::string data_marker() {
    return named_sprites[0].path + sizeof ASSET_FOLDER - 1;
}

// The found place becomes the file root; the working folder stays the default root.
void find_data() {
    const std::vector<std::string> places = data_places();
    const std::string marker = data_marker();
    const AppDataSearch search = app_find_data(places, marker);
    if (!search.skipped.empty()) {
        std::fprintf(stderr, "vellanor: warning: skipped");
        for (size_t i = 0; i < search.skipped.size(); ++i) {
            std::fprintf(stderr, "%s %s", i == 0 ? "" : ",", search.skipped[i].c_str());
        }
        std::fprintf(stderr, ": no %s in it, so not the game's data\n", marker.c_str());
    }
    if (search.found > 0) platform_set_file_root(places[static_cast<size_t>(search.found)].c_str());
    if (search.found >= 0) return;
    std::fprintf(stderr, "vellanor: warning: no data folder found; looked in");
    for (size_t i = 0; i < places.size(); ++i) {
        std::fprintf(stderr, "%s %s", i == 0 ? "" : ",", app_data_folder_name(places[i]).c_str());
    }
    std::fprintf(stderr, "\n");
}

PlatformSettings read_settings(const std::string& path) {
    PlatformSettings settings = platform_default_settings();
    const AppSettingsProblems problems = app_read_settings_file(path, &settings);
    if (problems.bad_lines > 0) {
        std::fprintf(stderr, "vellanor: warning: %s: %d line%s ignored (%s)\n", path.c_str(),
                     static_cast<int>(problems.bad_lines), problems.bad_lines == 1 ? "" : "s",
                     problems.first.c_str());
    }
    return settings;
}

// The host's report of a change the player made in the game: written to the file at once, over
// what the file holds then (another game may have changed it meanwhile).
void save_settings(const PlatformSettings* reported) {
    AppState& s = app();
    const PlatformSettings before = s.reported;
    s.reported = *reported;
    if (s.settings_path.empty()) return;
    std::string error;
    if (!app_write_settings_change(s.settings_path, before, *reported, &error)) {
        if (!s.write_failed) std::fprintf(stderr, "vellanor: warning: %s\n", error.c_str());
        s.write_failed = true;
    }
}

// The settings in force: the file's with the options over them, handed to the host.
void configure_host(const AppOptions& options) {
    AppState& s = app();
    s.settings_path = app_settings_path();
    PlatformSettings settings = read_settings(s.settings_path);
    app_apply_options(options, &settings);
    s.reported = settings;
    platform()->configure(&settings, save_settings);
}

// The folder of the player's recordings: PLAYER_FOLDER/replays; empty when the host has none.
std::string replays_folder() {
    char folder[4096];
    if (platform()->player_folder("vellanor", folder, sizeof folder) <= 0) return "";
    return utf8_string(utf8_path(folder) / "replays");
}

// This program again, run with `argument` and `file` and waited for: its exit code; -1 when it
// could not be started.
int run_self(const char* argv0, const char* argument, const std::string& file) {
    std::fflush(stdout);
    std::fflush(stderr);
    const std::string self =
        utf8_string(utf8_path(app_executable_folder()) / utf8_path(argv0).filename());
#ifdef _WIN32
    const std::wstring wide_self = utf8_path(self).wstring();
    const std::wstring wide_argument = utf8_path(argument).wstring();
    const std::wstring wide_file = L"\"" + utf8_path(file).wstring() + L"\"";
    const wchar_t* words[] = {wide_self.c_str(), wide_argument.c_str(), wide_file.c_str(), nullptr};
    return static_cast<int>(_wspawnv(_P_WAIT, wide_self.c_str(), words));
#else
    std::string self_word = self, argument_word = argument, file_word = file;
    char* words[] = {self_word.data(), argument_word.data(), file_word.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, words, environ) != 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// --scores: the table; a damaged line costs one warning. With --verify each game's recording
// is played again (by this program on its headless host): exit 1 unless every one verifies.
int32_t print_scores(bool verify, const char* argv0) {
    const std::string path = app_scores_path();
    std::vector<AppScore> table;
    const AppSettingsProblems problems = app_read_scores_file(path, &table);
    if (problems.bad_lines > 0) {
        std::fprintf(stderr, "vellanor: warning: %s: %d line%s ignored (%s)\n", path.c_str(),
                     static_cast<int>(problems.bad_lines), problems.bad_lines == 1 ? "" : "s",
                     problems.first.c_str());
    }
    std::string text = app_scores_text(table);
    if (!verify) {
        show_text(text, stdout, PLATFORM_MB_ICONASTERISK);
        return 0;
    }
    // Each game's proof prints its own lines (on a console) under a heading; the table follows
    // with the verdicts.
    find_data();
    int32_t proven = 0;
    const std::string folder = replays_folder();
    text += "\n";
    for (size_t i = 0; i < table.size(); ++i) {
        const AppScore& entry = table[i];
        const std::string game = "game " + std::to_string(i + 1) + " (" + entry.recording + ")";
        const char* verdict = "not verified: no recording";
        if (entry.recording != "-" && !folder.empty()) {
            std::printf("%s:\n", game.c_str());
            const std::string recording = utf8_string(utf8_path(folder) / entry.recording);
            const int code = run_self(argv0, "--verify-recording", recording);
            verdict = code == APP_VERIFY_MATCH      ? "verified"
                      : code == APP_VERIFY_MISMATCH ? "not verified: it comes to another game"
                      : code < 0                    ? "not verified: vellanor cannot run itself"
                                                    : "not verified: not a recording";
            std::printf("\n");
            if (code == APP_VERIFY_MATCH) ++proven;
        }
        text += game + ": " + verdict + "\n";
    }
    text += std::to_string(proven) + " of " + std::to_string(table.size()) + " games verified\n";
    show_text(text, stdout,
              proven == static_cast<int32_t>(table.size()) ? PLATFORM_MB_ICONASTERISK
                                                           : PLATFORM_MB_ICONEXCLAMATION);
    return proven == static_cast<int32_t>(table.size()) ? 0 : 1;
}

// A recording's file as the player named it, from the folder the program started in: the data
// folder found becomes the host's file root, against which a relative name would be read
// otherwise. A link stays as it is.
std::string recording_from_here(const char* path) {
    if (app_is_recording_link(path)) return path;
    std::error_code failed;
    const std::filesystem::path whole = std::filesystem::absolute(utf8_path(path), failed);
    return failed ? std::string(path) : utf8_string(whole);
}

// --link FILE [PAGE]: the recording's share link on stdout, exit 0; one line on stderr and exit
// 2 when FILE is not a recording (or makes no link).
int print_link(const char* path, const char* page) {
    std::string text, error, link;
    AppRecordingHeader header;
    HeadlessScript script;
    if (app_read_recording_text(path, &text, &error) == APP_RECORDING_OK &&
        app_parse_recording(text.data(), text.size(), &header, &script, &error) ==
            APP_RECORDING_OK &&
        app_link_of_recording(text, page ? page : APP_LINK_DEFAULT_PAGE, &link, &error)) {
        link += "\n";
        if (std::fputs(link.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
        error = "cannot write the link";
    }
    std::fprintf(stderr, "vellanor: %s: %s\n", app_recording_source_name(path).c_str(),
                 error.c_str());
    return EXIT_USAGE;
}

// The recorder over the host, or the player of --play FILE; false with *exit_code 2 when the
// file is not a recording this program plays.
bool start_recorder(const AppOptions& options, int* exit_code) {
    if (options.play_path) {
        std::string error;
        const bool host_pauses = app().reported.extra_keys;
        if (app_player_start(app().play_file, app_build_version, host_pauses, &error)) {
            return true;
        }
        std::fprintf(stderr, "vellanor: %s: %s\n",
                     app_recording_source_name(options.play_path).c_str(), error.c_str());
        *exit_code = EXIT_USAGE;
        return false;
    }
    AppRecorderOptions recorder;
    if (!options.no_record && app().reported.record) recorder.replays_folder = replays_folder();
    recorder.scores_path = app_scores_path();
    if (options.record_path) recorder.record_path = options.record_path;
    recorder.program = app_build_version;
    recorder.peer = platform()->name;
    recorder.table_key = app().reported.extra_keys;
    app_recorder_start(recorder);
    return true;
}

} // namespace

bool app_start(int argc, char** argv, int* exit_code) {
#ifdef SIGPIPE
    // A message to a standard error whose reader has gone is lost, and the game goes on; the
    // start-up's own warnings come before the host's start, which ignores SIGPIPE too.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    AppOptions options;
    char error[ERROR_SIZE];
    const int32_t parsed = app_parse_options(argc, argv, &options, error, ERROR_SIZE);
    *exit_code = 0;
    if (parsed == APP_PARSE_HELP) {
        show_text(usage_text(), stdout, PLATFORM_MB_ICONASTERISK);
        return false;
    }
    if (parsed == APP_PARSE_VERSION) {
        show_text(std::string("vellanor ") + app_build_version + "\n", stdout,
                  PLATFORM_MB_ICONASTERISK);
        return false;
    }
    if (parsed == APP_PARSE_ERROR) {
        show_text(bad_option_text(error), stderr, PLATFORM_MB_ICONHAND);
        *exit_code = EXIT_USAGE;
        return false;
    }
    if (options.scores) {
        *exit_code = print_scores(options.verify, argv[0]);
        return false;
    }
    if (options.link_path) {
        *exit_code = print_link(options.link_path, options.link_page);
        return false;
    }
    if (options.verify_path) {
        const std::string recording = recording_from_here(options.verify_path);
        find_data();
        app_verify_recording(recording, "vellanor", argv[0]);
    }
    if (options.play_path) app().play_file = recording_from_here(options.play_path);
    app_give_program_icon();
    configure_host(options);
    find_data();
    return start_recorder(options, exit_code);
}
