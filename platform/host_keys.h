// The host's own keys around the game (mute, volume, pause, screenshot), the settings' arrow
// remapping and the output volume: what a desktop host does, free of any system's headers.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string>

enum HostKeyAction : int32_t {
    HOST_KEY_NONE = 0,
    HOST_KEY_MUTE,        // M: sound off, or on again
    HOST_KEY_VOLUME_DOWN, // -
    HOST_KEY_VOLUME_UP,   // =
    HOST_KEY_PAUSE,       // P or Pause: the host holds the game in its pump until pressed again
    HOST_KEY_SCREENSHOT,  // F12: the presented picture as a PNG file
};

// What the host does when the key of DirectInput scan code `dik` goes down. NONE when the
// settings turn the host's keys off, and for a key the settings remap to an arrow (it steers).
// The key still reads as down in the keyboard snapshot either way.
HostKeyAction host_key_action(const PlatformSettings& settings, int32_t dik);

// Applies a mute or volume action to `settings`; true when that changed them (the volume stops
// at 0 and PLATFORM_VOLUME_MAX; a volume key also unmutes).
bool host_key_apply_sound(PlatformSettings* settings, HostKeyAction action);

// The remapped keys act as the arrows: each arrow reads as down while its key is.
void host_keys_remap_arrows(const PlatformSettings& settings, uint8_t state[PLATFORM_KEY_COUNT]);

// The gain of the output, 0..65536 (65536: as mixed): 0 when muted, else the volume's share.
int32_t host_volume_gain(const PlatformSettings& settings);
// Scales `count` samples by a gain of host_volume_gain.
void host_volume_apply(int16_t* samples, int32_t count, int32_t gain);

// Writes `picture` (any depth, through `gamma`; null: identity) as a new file
// FOLDER/vellanor-NNNN.png, NNNN one past the highest number in the folder when first saved
// into, then counted on (a name made meanwhile is passed over). An existing name is never opened
// (a FIFO there cannot stop the game, a link there is not followed) and nothing is overwritten:
// past number 10000 no picture is saved. Answers the path; "" when none was written, with the
// reason in `problem` (may be null).
std::string host_screenshot_save(const PlatformImage& picture, const PlatformGamma* gamma,
                                 const std::string& folder, std::string* problem = nullptr);

// What a screenshot saved on its own thread reports, on that thread: the path, or "" and why.
using HostScreenshotReport = void (*)(const std::string& path, const std::string& problem);

// host_screenshot_save on a thread of its own (the desktop peers, screenshot_thread.cpp): the
// picture's pixels are copied and the caller goes on; `report` is called when the file is
// written or could not be. A shot asked for while the last one is still being written waits
// for that one first, so that the numbers go in the order of the presses.
void host_screenshot_start(const PlatformImage& picture, const PlatformGamma* gamma,
                           const std::string& folder, HostScreenshotReport report);
// Waits until the shot being written, if any, is done: before the process ends.
void host_screenshot_finish();
