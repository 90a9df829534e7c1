// The recording played headless, its end compared with its header.
#include "app/recording_check.h"

#include "app/game_summary.h"
#include "app/recording.h"
#include "app/recording_link.h"
#include "game/main_loop.h"
#include "platform/headless/headless.h"
#include "runtime/core/process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct CheckState {
    AppRecordingHeader header;
    PlatformImage last_shown; // the last present that showed a picture
    AppGameSnapshot last;     // the game's values at the last present, without its picture
};

CheckState& check() {
    static CheckState state{};
    return state;
}

// The recording's end reached (or the game's, before it): the game's frames, score, level and
// state against the header.
[[noreturn]] void verify_end(int32_t frames, const AppGameSnapshot& snapshot) {
    const AppRecordingHeader& h = check().header;
    const AppGameSummary got = app_summary_of(snapshot);
    std::printf("frames %d\nscore %d\nlevel %d\nstate %s\n", static_cast<int>(frames),
                static_cast<int>(got.score), static_cast<int>(got.level),
                app_state_text(got.state).c_str());
    int32_t differ = 0;
    auto compare = [&differ](const char* what, const std::string& ours, const std::string& its) {
        if (ours == its) return;
        std::printf("differs: %s %s, the recording says %s\n", what, ours.c_str(), its.c_str());
        ++differ;
    };
    compare("frames", std::to_string(frames), std::to_string(h.frames));
    compare("score", std::to_string(got.score), std::to_string(h.score));
    compare("level", std::to_string(got.level), std::to_string(h.level));
    compare("state", app_state_text(got.state), app_state_text(h.state));
    std::printf("%s\n", differ == 0 ? "verified" : "not verified");
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "cannot write the output: %s\n", std::strerror(errno));
        std::_Exit(APP_VERIFY_NOT_A_RECORDING);
    }
    std::_Exit(differ == 0 ? APP_VERIFY_MATCH : APP_VERIFY_MISMATCH);
}

void on_present(int32_t number, const PlatformImage* image, const PlatformGamma*, void*) {
    CheckState& c = check();
    if (image) c.last_shown = *image;
    if (number == c.header.frames) {
        AppGameSnapshot snapshot{};
        app_snapshot_game(&snapshot, c.last_shown.pixels ? &c.last_shown : nullptr);
        verify_end(number, snapshot);
    }
    app_snapshot_game(&c.last, nullptr);
}

// The game ended before the recording's last frame: its memory is gone by now, so the values
// are those of its last present, without the picture (the frames differ in any case).
void on_exit(int32_t, void*) {
    verify_end(headless_present_count(), check().last);
}

} // namespace

void app_verify_recording(const std::string& path, const char* program, char* argv0) {
    HeadlessScript script;
    std::string error;
    if (!platform_select("headless")) error = "no headless platform";
    if (error.empty() &&
        app_read_recording(path, &check().header, &script, &error) == APP_RECORDING_OK) {
        headless_set_script(script);
        HeadlessHooks hooks{};
        hooks.present = on_present;
        hooks.exit = on_exit;
        headless_set_hooks(hooks);
        // The game sees a command line with no arguments.
        char* game_argv[] = {argv0, nullptr};
        process_entry(1, game_argv, game_main);
    }
    std::fprintf(stderr, "%s: %s: %s\n", program, app_recording_source_name(path).c_str(),
                 error.c_str());
    std::exit(APP_VERIFY_NOT_A_RECORDING);
}
