// The lost display on demand, for a test build: DirectDraw's answer DDERR_SURFACELOST from the
// next Lock or Flip once the hook says so, until RestoreAllSurfaces; and every present shown to
// the hook. The game's own build sets no hook, and then none of this does anything.
#pragma once

#include "platform/platform.h"

#include <cstdint>

struct Win32LossHook {
    // Asked at each event pump with the presents so far: true to lose the display now.
    bool (*due)(uint64_t presents, void* user);
    // Told of every present by its number from 1: the picture shown; null when it was lost.
    void (*presented)(uint64_t number, const PlatformImage* shown, const PlatformGamma* gamma,
                      void* user);
    void* user;
};

// Null: no hook.
void win32_loss_hook_set(const Win32LossHook* hook);

// Asked by the peer's event pump: true when the hook says the display is lost now, as a mode
// change by another program would lose it; the surfaces then answer DDERR_SURFACELOST and the
// pump queues PLATFORM_EVENT_DISPLAY_LOST.
bool win32_loss_poll();
// Whether the next Lock or Flip is to answer DDERR_SURFACELOST instead of being made.
bool win32_loss_answers();
// Called after RestoreAllSurfaces: the surfaces are back.
void win32_loss_restored();
// Called at the end of every present: `shown` is null when the frame was not shown.
void win32_loss_presented(const PlatformImage* shown, const PlatformGamma* gamma);
