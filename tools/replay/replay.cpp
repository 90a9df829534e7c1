// vellanor-replay: runs the real game on the headless platform, driven by a script of keys,
// and reports every present, sound, message box and the exit on stdout.
#include "app/recording_check.h"
#include "game/main_loop.h"
#include "platform/headless/headless.h"
#include "platform/utf8_path.h"
#include "runtime/core/process.h"
#include "tools/replay/frame_dump.h"
#include "tools/replay/replay_options.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

struct ReplayRun {
    ReplayOptions options;
    int32_t idle_stop = 0; // without --frames: the present the run stops at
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

// stdout is binary on Windows, so that the output is byte for byte the POSIX tool's.
void prepare_output() {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

std::string absolute_path(const std::string& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(utf8_path(path), error);
    if (error) fail("cannot read the working directory");
    return utf8_string(full);
}

// The game reads "data\..." names: the headless host opens them from the asset folder.
void use_data_dir(const std::string& data_dir) {
    std::error_code error;
    const bool exists = std::filesystem::exists(utf8_path(data_dir), error);
    if (!exists) fail("--data " + data_dir + ": " + std::strerror(ENOENT));
    if (!std::filesystem::is_directory(utf8_path(data_dir), error)) {
        fail("--data " + data_dir + ": not a directory");
    }
    headless_set_data_folder(absolute_path(data_dir).c_str());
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
    std::FILE* file = utf8_fopen(probe, "wb");
    if (!file) fail("--dump " + *dump_dir + ": " + strerror(errno));
    std::fclose(file);
    fs::remove(utf8_path(probe), error);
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
        check_output();
        std::exit(0);
    }
    if (options.stop_frame == 0 && number == run.idle_stop) {
        std::printf("stopped %d\n", number);
        check_output();
        std::fprintf(stderr,
                     "vellanor-replay: stopped at present %d, %d presents (10 minutes) after the "
                     "script's last line; --frames N runs longer\n",
                     number, REPLAY_IDLE_FRAMES);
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
    check_output();
}

} // namespace

int main(int argc, char** argv) {
    prepare_output();
    std::string error;
    if (!parse_replay_options(argc, argv, &run.options, &error)) {
        std::fprintf(stderr, "vellanor-replay: %s\n%s", error.c_str(), REPLAY_USAGE);
        return 2;
    }
    if (!run.options.verify_path.empty()) {
        if (!platform_select("headless")) fail("no headless platform");
        if (!run.options.data_dir.empty()) use_data_dir(run.options.data_dir);
        app_verify_recording(run.options.verify_path, "vellanor-replay", argv[0]);
    }
    std::string script_text;
    if (!read_replay_script(run.options.script_path, &script_text, &error)) fail(error);
    HeadlessScript script;
    if (!headless_parse_script(script_text.data(), script_text.size(), &script, &error)) {
        fail(run.options.script_path + ": " + error);
    }
    run.idle_stop = replay_idle_stop(script.events.empty() ? 0 : script.events.back().frame);
    if (!run.options.dump_dir.empty()) prepare_dump_dir(&run.options.dump_dir);
    if (!platform_select("headless")) fail("no headless platform");
    if (!run.options.data_dir.empty()) use_data_dir(run.options.data_dir);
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
