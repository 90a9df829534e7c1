// What the host shows over the picture it presents: a PAUSED banner while the host's pause holds,
// and a short notice when the player mutes, unmutes or sets the volume. Drawn into a copy of the
// game's picture, never into the game's own frames, so replays, frame comparisons and
// screenshots of the game stay as they are. Free of any system's headers.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <vector>

// How long a notice stays, by the host's clock.
constexpr int64_t HOST_NOTICE_MS = 1500;
constexpr int32_t HOST_NOTICE_TEXT = 24;

struct HostOverlay {
    bool paused;
    char notice[HOST_NOTICE_TEXT]; // "" when no notice is set
    int64_t notice_until_ms;       // on the host's clock
    int64_t now_ms;                // the host's clock at the last host_overlay_tick
    // The last picture presented, its rows packed, to present again while paused.
    std::vector<uint8_t> last;
    int32_t last_width, last_height, last_depth;
    std::vector<uint8_t> composed; // the picture with the overlay drawn over it
};

// The host's clock in milliseconds from a counter and its ticks per second.
int64_t host_overlay_ms(int64_t counter, int64_t frequency);

// Sets the clock the notice is timed by.
void host_overlay_tick(HostOverlay* overlay, int64_t now_ms);
void host_overlay_set_paused(HostOverlay* overlay, bool paused);
// Shows `text` (upper-case letters, digits, space and / : - . only) for HOST_NOTICE_MS from the
// clock's last tick.
void host_overlay_notice(HostOverlay* overlay, const char* text);
// Shows the notice for a change of the sound settings from `before` to `after`: SOUND OFF,
// SOUND ON, or VOLUME N/10 (a volume key also unmutes); false, and nothing shown, when neither
// mute nor volume changed.
bool host_overlay_sound_notice(HostOverlay* overlay, const PlatformSettings& before,
                               const PlatformSettings& after);
// Whether anything is drawn over the picture now.
bool host_overlay_visible(const HostOverlay& overlay);

// The picture to present for the game's `picture`: `picture` itself while nothing shows, else a
// copy of it with the overlay drawn over it (valid until the next call). The picture is kept as
// the last one presented either way.
PlatformImage host_overlay_apply(HostOverlay* overlay, const PlatformImage& picture);
// The last picture kept by host_overlay_apply with the overlay over it; a null `pixels` when
// none was kept yet.
PlatformImage host_overlay_apply_last(HostOverlay* overlay);

// Draws a box in the middle of `picture` (8, 16, 24 or 32 bits; `pixels` writable) with `count`
// lines of text in the overlay's characters, the first as a heading: the best-scores table.
void host_overlay_draw_lines(const PlatformImage& picture, const char* const* lines, int32_t count);

// Draws the overlay as it stands into `picture` (8, 16, 24 or 32 bits; `pixels` writable).
void host_overlay_draw(const HostOverlay& overlay, const PlatformImage& picture);
