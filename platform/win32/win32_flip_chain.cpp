// The exclusive full-screen display: DirectDraw's exclusive level, the mode set, a primary
// surface with one back buffer flipped, its restore after a loss, and the present statistics.
#include "platform/win32/win32_audio.h"
#include "platform/win32/win32_display_loss.h"
#include "platform/win32/win32_display_parts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// VELLANOR_STATS: the shared present statistics, with the sound latency and the copy into the
// back buffer (of the copy-and-flip the line's present times measure) as this host's fields.
struct PresentStats {
    FrameStats frames;
    int64_t copy_total; // counter ticks since the last line
};

// The surfaces themselves are in the shared Win32Display; `layout` holds good only once
// make_flip_chain has succeeded.
struct FlipChain {
    Win32PixelLayout layout; // of the back buffer
    PresentStats stats;
};

FlipChain chain{};

// Copes with a chain that is half made or already released, since win32_release skips null
// pointers and clears the ones it releases.
void release_flip_chain() {
    Win32Display& d = win32_display();
    if (d.primary && d.back) d.primary->DeleteAttachedSurface(0, nullptr);
    win32_release(d.back);
    win32_release(d.primary);
}

// Needs the exclusive level, without which DirectDraw refuses a flipping primary surface.
bool make_flip_chain() {
    Win32Display& d = win32_display();
    DDSURFACEDESC2 description = win32_surface_description();
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.dwBackBufferCount = 1;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    if (d.ddraw->CreateSurface(&description, &d.primary, nullptr) != DD_OK) return false;
    DDSCAPS2 caps;
    std::memset(&caps, 0, sizeof caps);
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    // GetAttachedSurface adds a reference, so `back` is released separately from the primary.
    if (d.primary->GetAttachedSurface(&caps, &d.back) != DD_OK) return false;
    chain.layout = win32_surface_layout(d.back, d.depth);
    // New surfaces hold whatever was in their memory; both are blackened because either may be on
    // screen before the first picture.
    win32_surface_fill_black(d.back, nullptr);
    win32_surface_fill_black(d.primary, nullptr);
    return true;
}

// Opened once: a display opened again goes on writing the same report.
void stats_open() {
    if (chain.stats.frames.out) return;
    chain.stats.frames = frame_stats_open(std::getenv("VELLANOR_STATS"), win32_frequency());
}

// Takes two spans from `began`: to `copied` for the copy alone, and to the counter read at the end
// for copy and flip together.
void stats_count(int64_t began, int64_t copied) {
    PresentStats& s = chain.stats;
    if (!s.frames.out) return;
    win32_audio_probe(); // the sound latency the report gives
    s.copy_total += copied - began;
    char extra[160] = "";
    if (frame_stats_line_due(s.frames)) {
        const Win32AudioLatency sound = win32_audio_latency();
        // The total already includes this frame. At 10,000,000 ticks a second, 5,000,000 ticks
        // make 500 ms, which is then shared among FRAME_STATS_EVERY frames.
        const double copy_ms = static_cast<double>(s.copy_total) * 1000.0 /
                               static_cast<double>(win32_frequency()) / FRAME_STATS_EVERY;
        std::snprintf(extra, sizeof extra,
                      "sound %d mean %.1f ms min %.1f ms max %.1f ms copy mean %.3f ms",
                      sound.count, sound.count ? sound.total_ms / sound.count : 0.0, sound.min_ms,
                      sound.max_ms, copy_ms);
        s.copy_total = 0;
    }
    frame_stats_count(&s.frames, began, win32_counter(), extra[0] ? extra : nullptr);
}

} // namespace

// The order matters: the mode and the chain both depend on the exclusive level. A failure undoes
// nothing here; win32_full_screen_leave does that.
bool win32_full_screen_enter() {
    Win32Display& d = win32_display();
    if (d.ddraw->SetCooperativeLevel(d.window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK) {
        return false;
    }
    if (d.ddraw->SetDisplayMode(static_cast<DWORD>(d.width), static_cast<DWORD>(d.height),
                                static_cast<DWORD>(d.depth), static_cast<DWORD>(d.refresh_rate),
                                0) != DD_OK) {
        return false;
    }
    stats_open();
    return make_flip_chain();
}

void win32_full_screen_leave() {
    Win32Display& d = win32_display();
    release_flip_chain();
    if (d.ddraw) {
        d.ddraw->RestoreDisplayMode();
        d.ddraw->SetCooperativeLevel(d.window, DDSCL_NORMAL);
    }
}

int32_t win32_full_screen_present(const PlatformImage& back, const PlatformGamma* gamma) {
    Win32Display& d = win32_display();
    const int64_t began = win32_counter();
    HRESULT result = win32_surface_copy(d.back, back, chain.layout, gamma);
    const int64_t copied = win32_counter();
    if (result == DD_OK) {
        // The loss hook is asked only after a good copy, and its yes replaces the flip.
        // DDFLIP_WAIT keeps trying while the surface is busy.
        result = win32_loss_answers() ? DDERR_SURFACELOST : d.primary->Flip(nullptr, DDFLIP_WAIT);
    }
    stats_count(began, copied);
    // Reached by a loss in the copy as well as in the flip.
    if (result == DDERR_SURFACELOST) {
        d.lost = true;
        return PLATFORM_PRESENT_LOST;
    }
    return result == DD_OK ? PLATFORM_PRESENT_OK : PLATFORM_PRESENT_FAILED;
}

bool win32_full_screen_restore() {
    Win32Display& d = win32_display();
    // The mode comes first, as DirectDraw restores a surface only in the mode it was created in.
    // The result is not checked: IsLost below decides.
    d.ddraw->SetDisplayMode(static_cast<DWORD>(d.width), static_cast<DWORD>(d.height),
                            static_cast<DWORD>(d.depth), static_cast<DWORD>(d.refresh_rate), 0);
    if (!d.primary) {
        d.ddraw->SetCooperativeLevel(d.window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
        make_flip_chain();
    }
    // This brings back the surfaces' memory, not their pictures; the next present fills the back
    // buffer again.
    d.ddraw->RestoreAllSurfaces();
    win32_loss_restored();
    ShowWindow(d.window, SW_SHOWMAXIMIZED);
    // DirectDraw's own answer decides, so after a failure `lost` stays set and the restore can be
    // tried again.
    d.lost = d.primary == nullptr || d.primary->IsLost() != DD_OK;
    return !d.lost;
}
