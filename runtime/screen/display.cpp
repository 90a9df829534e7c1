// The full-screen display: open, the page flip with its event pump, focus, recovery from a lost
// display, and frame pacing on the high-resolution counter.
#include "platform/platform.h"
#include "runtime/core/process.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/surface.h"
#include "runtime/screen/windowed.h"

#include <cstdint>

namespace {

// A counter that reads the same value this many times in a row is standing still (a virtual
// clock between frames); the pacing wait then ends instead of spinning for ever.
constexpr int32_t STILL_COUNTER_READS = 4096;

// The low 16 bits of an argument, sign-extended, as the mode fields take them.
int32_t low_16_signed(int32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

int32_t low_32_signed(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// The display window's events: focus gained and lost set the active flag, a display loss marks
// the surfaces lost, a quit request ends the game.
void display_window_proc(int32_t event) {
    DisplayState& d = display_state();
    switch (event) {
    case PLATFORM_EVENT_FOCUS_GAINED:
        d.active = 1;
        break;
    case PLATFORM_EVENT_FOCUS_LOST:
        d.active = 0;
        break;
    case PLATFORM_EVENT_DISPLAY_LOST:
        surface_lose_all();
        break;
    case PLATFORM_EVENT_QUIT:
        game_exit();
    default:
        break;
    }
}

void pump_events() {
    for (int32_t event = platform()->next_event(); event != PLATFORM_EVENT_NONE;
         event = platform()->next_event()) {
        display_window_proc(event);
    }
}

// The display mode back, the surfaces' memory back, and every ordinary sprite read again.
void recover_lost_display() {
    platform()->display_restore();
    surface_restore_all();
    sprite_reload_all();
}

// The page flip: the presented frame's pixels become the front surface's, and the back buffer
// gets the front's old pixels, the frame presented before this one.
void swap_pages(Surface* front, Surface* back) {
    uint8_t* const pixels = front->pixels;
    const int32_t pitch = front->pitch;
    front->pixels = back->pixels;
    front->pitch = back->pitch;
    back->pixels = pixels;
    back->pitch = pitch;
}

void present_full_screen(DisplayState& d) {
    const Surface& back = *d.back_buffer;
    const PlatformImage image{back.pixels, back.width, back.height, back.pitch, back.depth};
    const int32_t shown = platform()->present(&image, &d.gamma_ramp);
    if (shown == PLATFORM_PRESENT_LOST || back.lost) {
        d.last_result = DDERR_SURFACELOST;
    } else {
        d.last_result = shown == PLATFORM_PRESENT_OK ? SURFACE_OK : SURFACE_ERROR;
    }
    if (d.last_result == SURFACE_OK) swap_pages(d.primary, d.back_buffer);
    if (d.last_result == DDERR_SURFACELOST) recover_lost_display();
}

// Busy-waits until more than ticks_per_frame counter ticks have passed since the last wait.
void wait_for_frame_period(DisplayState& d) {
    int32_t still_reads = 0;
    int32_t previous = 0;
    int32_t c = 0;
    for (;;) {
        c = low_32_signed(platform()->counter());
        if ((c < 0 && d.last_counter >= 0) || (c > 0 && d.last_counter <= 0)) d.last_counter = c;
        const int32_t passed =
            static_cast<int32_t>(static_cast<uint32_t>(c) - static_cast<uint32_t>(d.last_counter));
        if (passed > d.ticks_per_frame) break;
        still_reads = c == previous ? still_reads + 1 : 0;
        previous = c;
        if (still_reads >= STILL_COUNTER_READS) break;
    }
    d.last_counter = c;
}

} // namespace

int32_t screen_open(int32_t width, int32_t height, int32_t depth, const char* title) {
    DisplayState& d = display_state();
    // A display still open is closed first, so that its surfaces are not left behind.
    if (d.window || d.primary || d.back_buffer) screen_close();

    d.width = low_16_signed(width);
    d.height = low_16_signed(height);
    d.depth = low_16_signed(depth);
    if (!platform()->display_open(d.width, d.height, d.depth, title ? title : "", d.refresh_rate)) {
        screen_close();
        return 0;
    }
    d.window = platform()->display_window();
    d.primary = surface_create(d.width, d.height, d.depth, false);
    d.back_buffer = surface_create(d.width, d.height, d.depth, false);
    if (!d.window || !d.primary || !d.back_buffer) {
        screen_close();
        return 0;
    }
    // Showing the window makes it the active window.
    if (platform()->has_focus()) display_window_proc(PLATFORM_EVENT_FOCUS_GAINED);
    screen_prepare_frame_state(d);
    return 1;
}

void screen_flip() {
    DisplayState& d = display_state();
    if (d.windowed) {
        windowed_present();
    } else {
        pump_events();
        if (d.back_buffer && d.active) {
            present_full_screen(d);
        } else if (d.back_buffer) {
            platform()->frame_skipped(); // inactive: no present, no wait for the display
        }
    }
    d.drawing_target = d.back_buffer;
    if (d.frame_rate != 0) wait_for_frame_period(d);
}

int32_t screen_set_frame_rate(int32_t frames_per_second) {
    DisplayState& d = display_state();
    const int64_t frequency = platform()->frequency();
    const int64_t divisor = int64_t{frames_per_second} + 1;
    // No counter, or a rate of -1 whose period would divide by zero: nothing changes.
    if (frequency <= 0 || divisor == 0) return 0;
    d.frame_rate = frames_per_second;
    d.ticks_per_frame = low_32_signed(frequency / divisor);
    d.last_counter = 0;
    return 1;
}

void screen_set_refresh_rate(int32_t hertz) {
    display_state().refresh_rate = hertz;
}

ScreenWindow screen_window() {
    return display_state().window;
}

int32_t screen_active() {
    return display_state().active;
}
