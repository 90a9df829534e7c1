// vellanor-replay: runs the real game on the headless platform, driven by a script of keys,
// and reports every present, sound, message box and the exit on stdout.
#include "game/main_loop.h"
#include "platform/headless/headless.h"
#include "platform/utf8_path.h"
#include "runtime/core/process.h"
#include "tools/replay/frame_dump.h"
#include "tools/replay/replay_options.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct ReplayRun {
    ReplayOptions options;
    std::string temp_dir; // holds the `data` link while the game runs; empty when none
};

ReplayRun run;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "vellanor-replay: %s\n", why.c_str());
    std::exit(2);
}

// Everything printed so far reached stdout; otherwise the run ends with code 2.
void check_output() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    const int error = errno;
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN); // nothing more goes to stdout
#endif
    fail(std::string("cannot write the output: ") + strerror(error));
}

bool read_file(const std::string& path, std::string* text) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, n);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

#ifdef _WIN32
// Windows: the asset folder is copied into the temporary directory (links need privileges
// there), and stdout is binary so that the output is byte for byte the POSIX tool's.
std::string absolute_path(const std::string& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(utf8_path(path), error);
    if (error) fail("cannot read the working directory");
    return utf8_string(full);
}

void remove_temp_dir() {
    if (run.temp_dir.empty()) return;
    std::error_code error;
    std::filesystem::current_path(std::filesystem::temp_directory_path(error), error);
    std::filesystem::remove_all(utf8_path(run.temp_dir), error);
    run.temp_dir.clear();
}

void enter_data_dir(const std::string& data_dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(utf8_path(data_dir), error))
        fail("--data " + data_dir + ": not a directory");
    fs::path base = fs::temp_directory_path(error);
    if (error) fail("cannot create a temporary directory");
    for (unsigned n = static_cast<unsigned>(_getpid());; ++n) {
        fs::path candidate = base / ("vellanor-replay-" + std::to_string(n));
        if (fs::create_directory(candidate, error)) {
            run.temp_dir = utf8_string(candidate);
            break;
        }
        if (error) fail("cannot create a temporary directory");
    }
    std::atexit(remove_temp_dir);
    fs::copy(utf8_path(data_dir), utf8_path(run.temp_dir) / "data", fs::copy_options::recursive,
             error);
    if (error) fail("cannot copy the data folder into " + run.temp_dir);
    fs::current_path(utf8_path(run.temp_dir), error);
    if (error) fail("cannot enter " + run.temp_dir);
}

void prepare_output() {
    _setmode(_fileno(stdout), _O_BINARY);
}

// A console's Ctrl+C ends the process without running handlers that could remove the copy;
// the copy lives in the user's temporary folder.
void install_signal_cleanup() {}
#else
void prepare_output() {}

// The temporary folder and its link as the signal handler removes them: written before
// `temp_ready` is set, cleared after it is reset.
volatile std::sig_atomic_t temp_ready = 0;
char signal_dir_path[PATH_MAX];
char signal_link_path[PATH_MAX + 8];

// The signals that end the tool (SIGPIPE: the reader of stdout went away, as with `| head -1`).
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

// Removes the temporary folder, then ends the process by the same signal with its default action.
extern "C" void on_ending_signal(int signal_number) {
    if (temp_ready) {
        unlink(signal_link_path);
        rmdir(signal_dir_path);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void install_signal_cleanup() {
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    for (int signal_number : ENDING_SIGNALS) sigaddset(&action.sa_mask, signal_number);
    for (int signal_number : ENDING_SIGNALS) sigaction(signal_number, &action, nullptr);
}

std::string absolute_path(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) fail("cannot read the working directory");
    return std::string(cwd) + "/" + path;
}

void remove_temp_dir() {
    if (run.temp_dir.empty()) return;
    temp_ready = 0;
    unlink((run.temp_dir + "/data").c_str());
    rmdir(run.temp_dir.c_str());
    run.temp_dir.clear();
}

// The game reads "data\..." relative to its working directory: run it in a fresh temporary
// directory whose only entry is a link named `data` to the asset folder.
void enter_data_dir(const std::string& data_dir) {
    char resolved[PATH_MAX];
    if (!realpath(data_dir.c_str(), resolved)) fail("--data " + data_dir + ": " + strerror(errno));
    struct stat info {};
    if (stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) {
        fail("--data " + data_dir + ": not a directory");
    }
    // Absolute, so that the cleanup finds it after the chdir below.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        absolute_path(std::string(tmp && *tmp ? tmp : "/tmp") + "/vellanor-replay-XXXXXX");
    if (pattern.size() >= sizeof signal_dir_path) fail("TMPDIR is too long");
    if (!mkdtemp(pattern.data())) fail("cannot create a temporary directory");
    run.temp_dir = pattern;
    std::snprintf(signal_dir_path, sizeof signal_dir_path, "%s", pattern.c_str());
    std::snprintf(signal_link_path, sizeof signal_link_path, "%s/data", pattern.c_str());
    temp_ready = 1;
    std::atexit(remove_temp_dir);
    if (symlink(resolved, (run.temp_dir + "/data").c_str()) != 0 ||
        chdir(run.temp_dir.c_str()) != 0) {
        fail("cannot link the data folder into " + run.temp_dir);
    }
}
#endif

void finish() {
    check_output();
    remove_temp_dir();
}

// The dump folder, made if missing (its parent must exist), as an absolute path; a folder that
// cannot take a file ends the run before the game starts.
void prepare_dump_dir(std::string* dump_dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(utf8_path(*dump_dir), error) &&
        !fs::create_directory(utf8_path(*dump_dir), error)) {
        fail("--dump " + *dump_dir + ": " + error.message());
    }
    if (!fs::is_directory(utf8_path(*dump_dir), error))
        fail("--dump " + *dump_dir + ": not a directory");
    const std::string probe = *dump_dir + "/.vellanor-replay-probe";
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (!file) fail("--dump " + *dump_dir + ": " + strerror(errno));
    std::fclose(file);
    std::remove(probe.c_str());
    *dump_dir = absolute_path(*dump_dir);
}

void on_present(int32_t number, const PlatformImage* image, const PlatformGamma* gamma, void*) {
    std::printf("present %d\n", number);
    if (std::ferror(stdout)) check_output();
    const ReplayOptions& options = run.options;
    if (image && !options.dump_dir.empty() &&
        (options.dump_all || frame_listed(options.dump_frames, number))) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.bmp", number);
        if (!write_frame_bmp(options.dump_dir + name, *image, gamma)) {
            const int error = errno;
            std::fflush(stdout);
            fail("cannot write " + options.dump_dir + name + ": " + strerror(error));
        }
    }
    if (options.stop_frame != 0 && number == options.stop_frame) {
        std::printf("stopped %d\n", number);
        finish();
        std::exit(0);
    }
}

void on_sound(int32_t slot, void*) {
    std::printf("sound %d\n", slot);
}

void on_message(const char* caption, const char* text, void*) {
    std::printf("message %s: %s\n", caption, text);
}

void on_exit(int32_t code, void*) {
    std::printf("exit %d\n", code);
    finish();
}

} // namespace

int main(int argc, char** argv) {
    prepare_output();
    std::string error;
    if (!parse_replay_options(argc, argv, &run.options, &error)) {
        std::fprintf(stderr, "vellanor-replay: %s\n%s", error.c_str(), REPLAY_USAGE);
        return 2;
    }
    std::string script_text;
    if (!read_file(run.options.script_path, &script_text)) {
        fail("cannot read " + run.options.script_path);
    }
    HeadlessScript script;
    if (!headless_parse_script(script_text.data(), script_text.size(), &script, &error)) {
        fail(run.options.script_path + ": " + error);
    }
    if (!run.options.dump_dir.empty()) prepare_dump_dir(&run.options.dump_dir);
    install_signal_cleanup();
    if (!run.options.data_dir.empty()) enter_data_dir(run.options.data_dir);

    if (!platform_select("headless")) fail("no headless platform");
    headless_set_script(script);
    HeadlessHooks hooks{};
    hooks.present = on_present;
    hooks.sound = on_sound;
    hooks.message = on_message;
    hooks.exit = on_exit;
    headless_set_hooks(hooks);

    // The game sees a command line with no arguments.
    char* game_argv[] = {argv[0], nullptr};
    process_entry(1, game_argv, game_main);
}
