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

constexpr uint64_t STATS_EVERY = 60; // presents between two VELLANOR_STATS lines

// VELLANOR_STATS=FILE: every STATS_EVERY presents a line with the frames so far, the counter's
// time, the copy-and-flip time of the presents since the last line and the sound latency.
struct PresentStats {
    std::FILE* file;
    uint64_t presents;
    double present_ms_total, present_ms_max;
    double copy_ms_total; // of which the copy into the back buffer
};

struct FlipChain {
    Win32PixelLayout layout; // of the back buffer
    PresentStats stats;
};

FlipChain chain{};

void release_flip_chain() {
    Win32Display& d = win32_display();
    if (d.primary && d.back) d.primary->DeleteAttachedSurface(0, nullptr);
    win32_release(d.back);
    win32_release(d.primary);
}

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
    if (d.primary->GetAttachedSurface(&caps, &d.back) != DD_OK) return false;
    chain.layout = win32_surface_layout(d.back, d.depth);
    win32_surface_fill_black(d.back, nullptr);
    win32_surface_fill_black(d.primary, nullptr);
    return true;
}

void stats_open() {
    const char* path = std::getenv("VELLANOR_STATS");
    if (path && *path && !chain.stats.file) chain.stats.file = std::fopen(path, "w");
}

void stats_count(int64_t began, int64_t copied) {
    PresentStats& s = chain.stats;
    if (!s.file) return;
    win32_audio_probe();
    const double frequency = static_cast<double>(win32_frequency());
    const int64_t now = win32_counter();
    const double ms = static_cast<double>(now - began) * 1000.0 / frequency;
    s.copy_ms_total += static_cast<double>(copied - began) * 1000.0 / frequency;
    s.present_ms_total += ms;
    s.present_ms_max = std::max(s.present_ms_max, ms);
    if (++s.presents % STATS_EVERY != 0) return;
    const Win32AudioLatency sound = win32_audio_latency();
    std::fprintf(s.file,
                 "vellanor: frames %llu at %.6f s present mean %.3f ms max %.3f ms "
                 "sound %d mean %.1f ms min %.1f ms max %.1f ms copy mean %.3f ms\n",
                 static_cast<unsigned long long>(s.presents), static_cast<double>(now) / frequency,
                 s.present_ms_total / STATS_EVERY, s.present_ms_max, sound.count,
                 sound.count ? sound.total_ms / sound.count : 0.0, sound.min_ms, sound.max_ms,
                 s.copy_ms_total / STATS_EVERY);
    std::fflush(s.file);
    s.copy_ms_total = 0;
    s.present_ms_total = 0;
    s.present_ms_max = 0;
}

} // namespace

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
        result = win32_loss_answers() ? DDERR_SURFACELOST : d.primary->Flip(nullptr, DDFLIP_WAIT);
    }
    stats_count(began, copied);
    if (result == DDERR_SURFACELOST) {
        d.lost = true;
        return PLATFORM_PRESENT_LOST;
    }
    return result == DD_OK ? PLATFORM_PRESENT_OK : PLATFORM_PRESENT_FAILED;
}

bool win32_full_screen_restore() {
    Win32Display& d = win32_display();
    d.ddraw->SetDisplayMode(static_cast<DWORD>(d.width), static_cast<DWORD>(d.height),
                            static_cast<DWORD>(d.depth), static_cast<DWORD>(d.refresh_rate), 0);
    if (!d.primary) {
        d.ddraw->SetCooperativeLevel(d.window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
        make_flip_chain();
    }
    d.ddraw->RestoreAllSurfaces();
    win32_loss_restored();
    ShowWindow(d.window, SW_SHOWMAXIMIZED);
    d.lost = d.primary == nullptr || d.primary->IsLost() != DD_OK;
    return !d.lost;
}
