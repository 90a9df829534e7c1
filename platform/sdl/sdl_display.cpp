// The SDL host's display: opening and closing it, the present (software or GPU), its pacing and
// its stats.
#include "platform/frame_pacer.h"
#include "platform/sdl/sdl_internal.h"

#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

constexpr int64_t NANOSECONDS = 1000000000;

struct VideoState {
    SDL_Window* window;
    SdlRenderer gpu; // no renderer: the software path into the window surface
    int32_t width, height, depth;
    bool lost;
    SdlPresenter presenter;
    FramePacer pacer;    // on CLOCK_MONOTONIC, in nanoseconds
    FrameStats stats;    // VELLANOR_STATS
    PlatformGamma gamma; // the last present's ramp, to show its picture again while paused
    bool has_gamma;
};

VideoState& video() {
    static VideoState v{};
    return v;
}

std::atomic<uint32_t>& hold_frames() {
    static std::atomic<uint32_t> frames{0};
    return frames;
}

int64_t performance_counter(void*) {
    return static_cast<int64_t>(SDL_GetPerformanceCounter());
}

// The pacer's clock: CLOCK_MONOTONIC, to whose absolute times clock_nanosleep sleeps on the
// kernel's high-resolution timers.
int64_t monotonic_now(void*) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * NANOSECONDS + now.tv_nsec;
}

void monotonic_sleep_until(void*, int64_t due) {
    const timespec at{static_cast<time_t>(due / NANOSECONDS), static_cast<long>(due % NANOSECONDS)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {}
}

void wait_for_frame_slot(VideoState& v) {
    frame_pacer_wait(&v.pacer, {monotonic_now, monotonic_sleep_until, nullptr});
}

bool show(VideoState& v, const PlatformImage& picture, const PlatformGamma* gamma) {
    if (v.gpu.renderer) {
        return sdl_renderer_present(&v.gpu, &picture, gamma, v.width, v.height,
                                    sdl_settings().integer_scale);
    }
    if (!sdl_mode_size_allowed()) return true;
    return sdl_present_into(v.presenter, v.window, picture, gamma, sdl_settings().integer_scale);
}

} // namespace

void sdl_display_title(const char* title) {
    VideoState& v = video();
    if (v.window) SDL_SetWindowTitle(v.window, title ? title : "");
}

bool sdl_display_open(int32_t width, int32_t height, int32_t depth, const char* title,
                      int32_t refresh_rate) {
    VideoState& v = video();
    if (v.window) sdl_display_close();
    if (width <= 0 || height <= 0) return false;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !sdl_video_driver_start()) return false;
    v.width = width;
    v.height = height;
    v.depth = depth;
    v.window = sdl_mode_open(title, width, height);
    if (!v.window) return false;
    v.lost = false;
    v.presenter = SdlPresenter{};
    v.presenter.repaint = true;
    sdl_events_display_shown();
    // Without a renderer, the window surface lies straight in the system's framebuffer rather
    // than behind a GL texture.
    if (!sdl_renderer_create(v.window, width, height, &v.gpu)) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    const auto frequency = static_cast<int64_t>(SDL_GetPerformanceFrequency());
    v.pacer =
        frame_pacer_make(NANOSECONDS, refresh_rate, FRAME_PACER_SPIN_US, monotonic_now(nullptr));
    frame_stats_close(&v.stats);
    v.stats = frame_stats_open(SDL_getenv("VELLANOR_STATS"), frequency);
    SDL_RaiseWindow(v.window);
    return true;
}

void sdl_display_close() {
    VideoState& v = video();
    frame_stats_close(&v.stats);
    sdl_renderer_destroy(&v.gpu);
    sdl_mode_close();
    v.window = nullptr;
    v.presenter = SdlPresenter{};
    v.lost = false;
}

PlatformWindow* sdl_display_window() {
    return video().window ? sdl_platform_window(video().window) : nullptr;
}

int32_t sdl_present(const PlatformImage* back, const PlatformGamma* gamma) {
    VideoState& v = video();
    if (!v.window || !back || !back->pixels) return PLATFORM_PRESENT_FAILED;
    if (v.lost) return PLATFORM_PRESENT_LOST;
    sdl_mode_watch_frame();
    sdl_host_keys_picture(*back, gamma); // the game's own picture, without the overlay
    const int64_t began = performance_counter(nullptr);
    v.has_gamma = gamma != nullptr;
    if (gamma) v.gamma = *gamma;
    const bool shown = show(v, sdl_host_overlay(*back), gamma);
    frame_stats_count(&v.stats, began, performance_counter(nullptr), nullptr);
    wait_for_frame_slot(v);
    return shown ? PLATFORM_PRESENT_OK : PLATFORM_PRESENT_FAILED;
}

// The window is in the background: the game's picture is not shown, but the frame still takes
// its slot, so the game neither races ahead nor burns a core while the player is away.
void sdl_frame_skipped() {
    VideoState& v = video();
    if (!v.window) return;
    sdl_mode_watch_frame();
    wait_for_frame_slot(v);
}

// One frame of the host's pause, the game held in the event pump: the last picture shown again
// under the banner (unless the display is lost or the window hidden), in the display's slot.
void sdl_display_hold_frame() {
    VideoState& v = video();
    if (!v.window) return;
    sdl_mode_watch_frame();
    const uint32_t hidden = SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED;
    if (!v.lost && (SDL_GetWindowFlags(v.window) & hidden) == 0) {
        const PlatformImage last = sdl_host_overlay_last();
        if (last.pixels) show(v, last, v.has_gamma ? &v.gamma : nullptr);
    }
    wait_for_frame_slot(v);
    hold_frames().fetch_add(1);
}

uint32_t sdl_display_hold_frames() {
    return hold_frames().load();
}

bool sdl_display_restore() {
    VideoState& v = video();
    if (!v.window) return false;
    sdl_renderer_destroy(&v.gpu);
    sdl_renderer_create(v.window, v.width, v.height, &v.gpu);
    v.lost = false;
    v.presenter.repaint = true;
    return true;
}

void sdl_video_quit() {
    sdl_display_close();
    sdl_renderer_quit();
}

SDL_Window* sdl_display_sdl_window() {
    return video().window;
}

void sdl_display_toggle_fullscreen() {
    if (!video().window) return;
    sdl_mode_toggle();
    video().presenter.repaint = true;
}

void sdl_display_window_event(const SDL_WindowEvent& event) {
    sdl_mode_window_event(event);
    switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        video().presenter.repaint = true;
        break;
    default:
        break;
    }
}

bool sdl_display_mark_lost() {
    VideoState& v = video();
    if (!v.window) return false;
    v.lost = true;
    return true;
}
