// The lost display on demand for a test build (win32_display_loss.h).
#include "platform/win32/win32_display_loss.h"

namespace {

struct DisplayLoss {
    Win32LossHook hook;
    bool hooked;
    bool lost;         // the surfaces answer DDERR_SURFACELOST until restored
    uint64_t presents; // presents so far, shown or not
};

DisplayLoss loss{};

} // namespace

void win32_loss_hook_set(const Win32LossHook* hook) {
    loss = DisplayLoss{};
    if (!hook) return;
    loss.hook = *hook;
    loss.hooked = true;
}

bool win32_loss_poll() {
    if (!loss.hooked || loss.lost || !loss.hook.due(loss.presents, loss.hook.user)) return false;
    loss.lost = true;
    return true;
}

bool win32_loss_answers() {
    return loss.lost;
}

void win32_loss_restored() {
    loss.lost = false;
}

void win32_loss_presented(const PlatformImage* shown, const PlatformGamma* gamma) {
    ++loss.presents;
    if (loss.hooked && loss.hook.presented) {
        loss.hook.presented(loss.presents, shown, gamma, loss.hook.user);
    }
}
