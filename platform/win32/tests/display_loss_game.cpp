// vellanor-display-loss: the game with the Windows peer's display lost on demand, for the test
// under Wine. Once the file VELLANOR_LOSS_TRIGGER exists the display is lost two presents later;
// the presents from the one that saw the file to the eighth after the loss are written to the
// folder VELLANOR_LOSS_DUMP as the replay tool writes its frames, and `loss.txt` there names the
// present after which the display was lost, as a replay script line. `frames.txt` there holds
// the game's frames so far (shown or not), rewritten at each.
#include "app/startup.h"
#include "game/main_loop.h"
#include "platform/win32/win32_display_loss.h"
#include "runtime/core/process.h"
#include "tools/replay/frame_dump.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint64_t LOSS_DELAY = 2;   // presents from seeing the trigger to the loss
constexpr uint64_t FRAMES_AFTER = 8; // presents written after the loss

struct Probe {
    std::string trigger, dump;
    uint64_t seen_at; // presents when the trigger was seen; 0 before
    uint64_t lost_at; // presents when the display was lost; 0 before
};

Probe probe{};

bool due(uint64_t presents, void*) {
    if (probe.lost_at) return false;
    if (!probe.seen_at) {
        if (GetFileAttributesA(probe.trigger.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
        probe.seen_at = presents;
    }
    if (presents < probe.seen_at + LOSS_DELAY) return false;
    probe.lost_at = presents;
    if (std::FILE* f = std::fopen((probe.dump + "\\loss.txt").c_str(), "w")) {
        std::fprintf(f, "%llu display-lost\n", static_cast<unsigned long long>(presents));
        std::fclose(f);
    }
    return true;
}

void presented(uint64_t number, const PlatformImage* shown, const PlatformGamma* gamma, void*) {
    if (std::FILE* f = std::fopen((probe.dump + "\\frames.txt").c_str(), "w")) {
        std::fprintf(f, "%llu\n", static_cast<unsigned long long>(number));
        std::fclose(f);
    }
    if (!shown || !probe.seen_at || number < probe.seen_at) return;
    if (probe.lost_at && number > probe.lost_at + FRAMES_AFTER) return;
    char name[32];
    std::snprintf(name, sizeof name, "\\frame-%06llu.bmp", static_cast<unsigned long long>(number));
    write_frame_bmp(probe.dump + name, *shown, gamma);
}

} // namespace

int main(int argc, char** argv) {
    const char* trigger = std::getenv("VELLANOR_LOSS_TRIGGER");
    const char* dump = std::getenv("VELLANOR_LOSS_DUMP");
    if (trigger && dump) {
        probe.trigger = trigger;
        probe.dump = dump;
        const Win32LossHook hook = {due, presented, nullptr};
        win32_loss_hook_set(&hook);
    }
    int exit_code = 0;
    std::vector<std::string> storage;
    std::vector<char*> options = process_option_words(argc, argv, &storage);
    if (!app_start(static_cast<int>(options.size()), options.data(), &exit_code)) return exit_code;
    process_entry(argc, argv, game_main);
}
