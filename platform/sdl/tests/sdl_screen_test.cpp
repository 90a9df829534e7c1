// The SDL host's display under SDL's offscreen video driver: open, the scaled and centred
// present, focus, keys, Alt+Enter, device loss, quitting, the message box; and the conversion
// of the back buffer. SDL events are pushed as SDL would deliver them.
#include "platform/sdl/tests/sdl_fixture.h"

#include "platform/host_keys.h"
#include "platform/picture_fit.h"
#include "platform/picture_scale.h"
#include "platform/sdl/sdl_internal.h"
#include "tests/support/png_reader.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace screen_fixture;

namespace {

constexpr int32_t W = 640, H = 480;

using ScreenSdl = SdlTest;

SDL_Window* window() {
    return reinterpret_cast<SDL_Window*>(screen_window());
}

// The shown picture's XRGB pixels, from the renderer or the window surface.
struct Output {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Output read_output() {
    Output out;
    SDL_Renderer* renderer = SDL_GetRenderer(window());
    if (renderer) {
        SDL_GetRendererOutputSize(renderer, &out.width, &out.height);
        out.pixels.resize(static_cast<size_t>(out.width) * out.height);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, out.pixels.data(),
                             out.width * 4);
    } else {
        SDL_Surface* surface = SDL_GetWindowSurface(window());
        out.width = surface->w;
        out.height = surface->h;
        out.pixels.resize(static_cast<size_t>(out.width) * out.height);
        SDL_ConvertPixels(out.width, out.height, surface->format->format, surface->pixels,
                          surface->pitch, SDL_PIXELFORMAT_RGB888, out.pixels.data(), out.width * 4);
    }
    for (uint32_t& p : out.pixels) p &= 0xFFFFFF;
    return out;
}

// Where the picture is shown in the output: filled to its shape, by our software present and
// through a GPU renderer alike.
struct Shown {
    PictureArea box;
    PictureScale scale;

    // An output pixel that shows source pixel (x, y) alone, or (-1, -1) when none does (below
    // 2x, a pixel next to another of a different colour may show only blended).
    std::pair<int32_t, int32_t> pure(int32_t x, int32_t y) const {
        auto find = [](const PictureAxis& axis, int32_t s) {
            for (size_t i = 0; i < axis.source.size(); ++i) {
                if (axis.source[i] == s && axis.share[i] == 0) return static_cast<int32_t>(i);
            }
            return -1;
        };
        const int32_t ox = find(scale.columns, x), oy = find(scale.rows, y);
        return ox < 0 || oy < 0 ? std::pair{-1, -1} : std::pair{box.x + ox, box.y + oy};
    }
};

Shown shown_picture(const Output& out) {
    Shown s{};
    s.box = picture_fit(out.width, out.height, W, H, false);
    picture_scale_prepare(&s.scale, W, H, s.box.w, s.box.h);
    return s;
}

// The colour the output shows for source pixel (x, y).
uint32_t source_pixel(const Output& out, const Shown& shown, int32_t x, int32_t y) {
    const auto [ox, oy] = shown.pure(x, y);
    return ox < 0 ? 0xDEADBEEF : out.at(ox, oy);
}

void push_window_event(uint8_t which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window());
    e.window.event = which;
    SDL_PushEvent(&e);
}

void push_key(uint32_t type, SDL_Scancode scancode, uint16_t mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(window());
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void push_type(uint32_t type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

void show_and_check(bool want_renderer) {
    ASSERT_EQ(screen_open(W, H, 16, "Vellanor"), 1) << SDL_GetError();
    ASSERT_NE(window(), nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window()), "Vellanor");
    EXPECT_NE(SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(screen_active(), 1);
    if (want_renderer) {
        EXPECT_NE(SDL_GetRenderer(window()), nullptr);
    }

    // Blue everywhere, a red 32 x 32 block at the top-left corner.
    ASSERT_EQ(
        sprite_load(
            1, 0,
            write_bmp("sdl_red", Bmp{32, 32, 24, std::vector<uint32_t>(1024, 0xFF0000)}).c_str()),
        1);
    screen_clear(0, 0, 255);
    sprite_show(1, 0, 0);
    screen_flip();
    EXPECT_EQ(display_state().last_result, SURFACE_OK);

    const Output out = read_output();
    ASSERT_GT(out.width, 0);
    const Shown shown = shown_picture(out);
    const int32_t left = shown.box.x, top = shown.box.y;
    EXPECT_EQ(out.at(left, top), 0xFF0000u);
    EXPECT_EQ(source_pixel(out, shown, 30, 30), 0xFF0000u);
    EXPECT_EQ(source_pixel(out, shown, 34, 0), 0x0000FFu);
    EXPECT_EQ(out.at(left + shown.box.w - 1, top + shown.box.h - 1), 0x0000FFu);
    if (left > 0) {
        EXPECT_EQ(out.at(left - 1, top), 0u) << "black around the picture";
    }
    if (top > 0) {
        EXPECT_EQ(out.at(left, top - 1), 0u) << "black around the picture";
    }

    screen_close();
    EXPECT_EQ(screen_window(), nullptr);
}

// Both paths: our own conversion into the window surface (chosen when GL runs on the
// processor, as here), and a GL renderer when one is asked for by name.
TEST_F(ScreenSdl, OpenShowsTheBackBufferScaledAndCentred) {
    for (const char* driver : {static_cast<const char*>(nullptr), "opengl"}) {
        SCOPED_TRACE(driver ? driver : "default");
        if (driver) {
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
        } else {
            SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        }
        show_and_check(driver != nullptr);
    }
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

// Later presents send only the rows that changed: what moved shows at its new place and is
// gone from the old one, and the rows around it still show the picture.
TEST_F(ScreenSdl, LaterPresentsShowWhatChanged) {
    ASSERT_EQ(screen_open(W, H, 16, "Vellanor"), 1) << SDL_GetError();
    ASSERT_EQ(
        sprite_load(
            1, 0,
            write_bmp("sdl_moved", Bmp{32, 32, 24, std::vector<uint32_t>(1024, 0xFF0000)}).c_str()),
        1);
    auto frame_with_block_at = [](int32_t x, int32_t y) {
        screen_clear(0, 0, 255);
        sprite_show(1, x, y);
        screen_flip();
    };
    frame_with_block_at(0, 0);
    frame_with_block_at(300, 200);
    frame_with_block_at(300, 200); // nothing changed: nothing to send
    const Output out = read_output();
    ASSERT_GT(out.width, 0);
    const Shown shown = shown_picture(out);
    auto at = [&](int32_t x, int32_t y) { return source_pixel(out, shown, x, y); };
    EXPECT_EQ(at(0, 0), 0x0000FFu) << "the block left its old place";
    EXPECT_EQ(at(300, 200), 0xFF0000u);
    EXPECT_EQ(at(330, 230), 0xFF0000u);
    EXPECT_EQ(at(298, 215), 0x0000FFu);
    EXPECT_EQ(at(320, 198), 0x0000FFu);
    EXPECT_EQ(at(639, 479), 0x0000FFu);
}

TEST_F(ScreenSdl, FocusKeysAndAltEnterComeThroughThePump) {
    ASSERT_EQ(screen_open(W, H, 16, "Vellanor"), 1) << SDL_GetError();
    screen_flip();
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    screen_flip();
    EXPECT_EQ(screen_active(), 0);
    EXPECT_FALSE(platform()->has_focus());
    const uint32_t losses = platform()->focus_losses();
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    screen_flip();
    EXPECT_EQ(screen_active(), 1);
    EXPECT_TRUE(platform()->has_focus());
    EXPECT_GE(losses, 1u);

    uint8_t keys[PLATFORM_KEY_COUNT];
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    screen_flip();
    platform()->key_state(keys);
    EXPECT_EQ(keys[1], 0x80);
    push_key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    screen_flip();
    platform()->key_state(keys);
    EXPECT_EQ(keys[1], 0);

    // A tap within one frame reads as down once, then up.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    push_key(SDL_KEYUP, SDL_SCANCODE_SPACE);
    screen_flip();
    platform()->key_state(keys);
    EXPECT_EQ(keys[57], 0x80) << "a key let go before the read still counts once";
    platform()->key_state(keys);
    EXPECT_EQ(keys[57], 0);

    // Alt+Enter: a window that fits the usable area, and back to full screen (resizing is
    // the X test's: the offscreen driver has no resizable windows).
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    screen_flip();
    EXPECT_EQ(SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    const PictureArea want =
        picture_fit_window({usable.x, usable.y, usable.w, usable.h}, {0, 0, 0, 0}, W, H, 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(window(), &w, &h);
    EXPECT_EQ(w, want.w) << "usable area " << usable.w << "x" << usable.h;
    EXPECT_EQ(h, want.h);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    screen_flip();
    EXPECT_NE(SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

// The settings the peer reported last through configure's callback.
PlatformSettings reported;
int32_t reports = 0;
void on_changed(const PlatformSettings* settings) {
    reported = *settings;
    ++reports;
}

// Runs `during` on a thread of its own once the pump has held the game for `frames` of the
// pause's frames (false when it never did, within 10 s); `during` must end the pause.
bool while_held(uint32_t frames, const std::function<void()>& during) {
    const uint32_t from = sdl_display_hold_frames();
    std::atomic<bool> held{false};
    std::thread helper([&] {
        for (int32_t i = 0; i < 10000 && sdl_display_hold_frames() - from < frames; ++i) {
            SDL_Delay(1);
        }
        held = sdl_display_hold_frames() - from >= frames;
        during();
    });
    screen_flip();
    helper.join();
    return held;
}

// The host's own keys: P holds the game inside the flip that saw it, showing the pause's frames,
// until P or Pause again; the game sees no focus change and no frame of its own goes by. A real
// focus loss while paused is still reported and keeps the pause. M and the volume keys change
// the settings (reported), F12 saves the picture shown, the remapped keys steer; every one of
// them still reads as a key.
TEST_F(ScreenSdl, HostKeysPauseMuteSaveAndSteer) {
    PlatformSettings settings = platform_default_settings();
    settings.arrow_keys[0] = 0x11; // W acts as up
    platform()->configure(&settings, on_changed);
    const std::string pictures = testing::TempDir() + "sdl_pictures";
    std::filesystem::remove_all(pictures);
    std::filesystem::create_directories(pictures);
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    ASSERT_EQ(screen_open(W, H, 16, "Vellanor"), 1) << SDL_GetError();
    screen_flip();

    const uint32_t losses = platform()->focus_losses();
    push_key(SDL_KEYDOWN, SDL_SCANCODE_P);
    push_key(SDL_KEYUP, SDL_SCANCODE_P);
    EXPECT_TRUE(while_held(3, [] {
        push_key(SDL_KEYDOWN, SDL_SCANCODE_PAUSE);
        push_key(SDL_KEYUP, SDL_SCANCODE_PAUSE);
    })) << "P did not hold the game";
    EXPECT_EQ(screen_active(), 1) << "the pause is no focus loss";
    EXPECT_EQ(platform()->focus_losses(), losses);
    EXPECT_TRUE(platform()->has_focus());

    // P, P and Pause in one pump: paused and gone on again within it.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_P);
    push_key(SDL_KEYUP, SDL_SCANCODE_P);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_PAUSE);
    push_key(SDL_KEYUP, SDL_SCANCODE_PAUSE);
    screen_flip();
    EXPECT_EQ(screen_active(), 1);

    // The focus lost while paused: reported, the pause holds on; gained again, the pause still
    // holds until P.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_P);
    push_key(SDL_KEYUP, SDL_SCANCODE_P);
    EXPECT_TRUE(while_held(2, [] {
        push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
        const uint32_t at = sdl_display_hold_frames();
        for (int32_t i = 0; i < 10000 && sdl_display_hold_frames() - at < 2; ++i) SDL_Delay(1);
        push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
        for (int32_t i = 0; i < 10000 && sdl_display_hold_frames() - at < 4; ++i) SDL_Delay(1);
        push_key(SDL_KEYDOWN, SDL_SCANCODE_P);
        push_key(SDL_KEYUP, SDL_SCANCODE_P);
    }));
    EXPECT_EQ(platform()->focus_losses(), losses + 1) << "the real focus loss";
    EXPECT_EQ(screen_active(), 1);

    reports = 0;
    push_key(SDL_KEYDOWN, SDL_SCANCODE_M);
    push_key(SDL_KEYUP, SDL_SCANCODE_M);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_MINUS);
    push_key(SDL_KEYUP, SDL_SCANCODE_MINUS);
    screen_flip();
    EXPECT_EQ(reports, 2);
    EXPECT_FALSE(reported.muted) << "a volume key unmutes";
    EXPECT_EQ(reported.volume, PLATFORM_VOLUME_MAX - 1);
    EXPECT_EQ(screen_active(), 1);

    uint8_t keys[PLATFORM_KEY_COUNT];
    push_key(SDL_KEYDOWN, SDL_SCANCODE_W);
    screen_flip();
    platform()->key_state(keys);
    EXPECT_EQ(keys[0x11], 0x80) << "W still reads as W";
    EXPECT_EQ(keys[200], 0x80) << "and as up";
    push_key(SDL_KEYUP, SDL_SCANCODE_W);

    testing::internal::CaptureStderr();
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F12);
    screen_clear(255, 0, 0);
    screen_flip();
    host_screenshot_finish(); // the file is written on a thread of its own
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string shot = pictures + "/vellanor-0001.png";
    EXPECT_NE(said.find("screenshot saved to " + shot), std::string::npos) << said;
    std::ifstream file(shot, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
    PngPicture saved;
    ASSERT_TRUE(png_read_rgba(png, &saved)) << shot;
    EXPECT_EQ(saved.width, W);
    EXPECT_EQ(saved.height, H);
    EXPECT_EQ(std::count(saved.pixels.begin(), saved.pixels.end(), 0xFFFF0000u), W * H)
        << "the whole picture, red";
    unsetenv("XDG_PICTURES_DIR");
    platform()->configure(nullptr, nullptr);
}

// A frame of the pause shows the banner over the last picture presented, and a mute shows its
// notice, on both present paths; the game's own back buffer never holds either.
TEST_F(ScreenSdl, PauseBannerAndSoundNoticeShowOverThePresentedPictureOnly) {
    const uint32_t blue = 0x0000FF;
    for (const char* driver : {static_cast<const char*>(nullptr), "opengl"}) {
        SCOPED_TRACE(driver ? driver : "default");
        if (driver) {
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
        } else {
            SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        }
        PlatformSettings settings = platform_default_settings();
        platform()->configure(&settings, nullptr);
        ASSERT_EQ(screen_open(W, H, 16, "Vellanor"), 1) << SDL_GetError();
        screen_clear(0, 0, 255);
        screen_flip();
        auto shown_at = [](int32_t x, int32_t y) {
            const Output out = read_output();
            return source_pixel(out, shown_picture(out), x, y);
        };
        auto lettering_in_row = [](int32_t y) {
            const Output out = read_output();
            const Shown shown = shown_picture(out);
            int32_t count = 0;
            for (int32_t x = 0; x < W; x += 2) {
                const uint32_t v = source_pixel(out, shown, x, y);
                count += v != 0x0000FFu && v != 0xDEADBEEF && (v & 0xFFFF00) != 0 ? 1 : 0;
            }
            return count;
        };
        EXPECT_EQ(shown_at(0, H / 2), blue);

        // A frame of the pause, as the pump shows it while it holds the game.
        ASSERT_TRUE(sdl_host_key_down(0x19)); // P
        screen_clear(255, 0, 0);              // drawn after the last present: not shown
        sdl_display_hold_frame();
        EXPECT_EQ(shown_at(0, 0), blue) << "the last frame, above the banner";
        EXPECT_NE(shown_at(0, H / 2), blue) << "the band darkens the picture";
        EXPECT_GT(lettering_in_row(H / 2 - 10), 10) << "PAUSED in it";
        EXPECT_EQ(get(back(), 0, H / 2), packed(16, 0xFF0000)) << "the game's frame is its own";

        ASSERT_TRUE(sdl_host_key_down(0x19));
        screen_clear(0, 0, 255);
        screen_flip();
        ASSERT_EQ(screen_active(), 1);
        EXPECT_EQ(shown_at(0, H / 2), blue) << "the banner is gone";
        EXPECT_EQ(lettering_in_row(H / 2 - 10), 0);

        push_key(SDL_KEYDOWN, SDL_SCANCODE_M);
        push_key(SDL_KEYUP, SDL_SCANCODE_M);
        screen_flip();
        EXPECT_NE(shown_at(W / 2, H / 12 + 2), blue) << "SOUND OFF's box";
        EXPECT_EQ(shown_at(W / 2, H / 2), blue);
        EXPECT_EQ(get(back(), W / 2, H / 12 + 2), packed(16, blue));
        push_key(SDL_KEYDOWN, SDL_SCANCODE_M); // sound on again for the next run
        push_key(SDL_KEYUP, SDL_SCANCODE_M);
        screen_flip();
        screen_close();
    }
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    platform()->configure(nullptr, nullptr);
}

TEST_F(ScreenSdl, DeviceResetIsALostDisplay) {
    ASSERT_EQ(screen_open(W, H, 16, "Vellanor"), 1) << SDL_GetError();
    const std::string path = write_bmp("sdl_reset", Bmp{1, 1, 24, {0xFFFFFF}});
    ASSERT_EQ(sprite_load(1, 0, path.c_str()), 1);
    // A changed file shows that the sprite was read again; its address may be reused.
    write_bmp("sdl_reset", Bmp{1, 1, 24, {0x0000FF}});
    push_type(SDL_RENDER_DEVICE_RESET);
    screen_flip();
    EXPECT_EQ(display_state().last_result, DDERR_SURFACELOST);
    ASSERT_NE(slot_of(1).surface, nullptr);
    EXPECT_EQ(get(slot_of(1).surface, 0, 0), 0x001Fu) << "mode-0 sprites are read again";
    screen_flip();
    EXPECT_EQ(display_state().last_result, SURFACE_OK);
}

TEST_F(ScreenSdl, QuitEndsTheProgramWithCodeZero) {
    // A forked child has none of the GL driver's threads; a fresh process has them all.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SDL_Quit unloads the GL driver, whose own allocations then look leaked to a leak
    // checker in the child; the exit code is what this test is about.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    const std::string saved_lsan = lsan ? lsan : "";
    setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
    ASSERT_EQ(screen_open(W, H, 16, "Vellanor"), 1) << SDL_GetError();
    EXPECT_EXIT(
        {
            push_type(SDL_QUIT);
            screen_flip();
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            std::raise(SIGTERM);
            screen_flip();
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
    // Paused, the game held in the pump: a closed window or a quit signal still ends it.
    for (const bool signal : {false, true}) {
        SCOPED_TRACE(signal ? "SIGTERM" : "window closed");
        EXPECT_EXIT(
            {
                push_key(SDL_KEYDOWN, SDL_SCANCODE_P);
                while_held(2,
                           [signal] { signal ? (void)std::raise(SIGTERM) : push_type(SDL_QUIT); });
                std::_Exit(3);
            },
            testing::ExitedWithCode(0), "");
    }
    if (lsan) {
        setenv("LSAN_OPTIONS", saved_lsan.c_str(), 1);
    } else {
        unsetenv("LSAN_OPTIONS");
    }
}

// The threads of this process, from the kernel's list of them.
int32_t process_threads() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<int32_t>(std::distance(begin(tasks), end(tasks)));
}

TEST_F(ScreenSdl, MessageBoxFallsBackToStderrWithoutADisplay) {
    // The box is shown by a forked child: a thread of the host's own running at the fork could
    // hold a lock the child then waits on for ever (SDL's timer thread once did).
    EXPECT_EQ(process_threads(), 1);
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform()->message_box("Error", 0x10, "Could Not Initialize 640x480x16 Display"), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    if (display) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_NE(said.find("Error: Could Not Initialize 640x480x16 Display"), std::string::npos)
        << said;
}

} // namespace
