// fxdemo: a window of its own showing each sprite effect in turn, then a gamma fade to black.
//
//   fxdemo [--frames N]     N frames in all (also FXDEMO_FRAMES=N), shared among the scenes;
//                           without it every scene runs for two seconds.
//
// The window is made through the platform only because the runtime draws into a window the
// caller owns; everything else goes through the command set.
#include "platform/platform.h"
#include "runtime/core/process.h"
#include "runtime/dialogs/dialogs.h"
#include "runtime/screen/screen.h"
#include "tools/common/bmp_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t WIDTH = 640, HEIGHT = 480;
constexpr int32_t FRAMES_PER_SCENE = 120; // two seconds at 60 frames a second
constexpr int32_t SLOT_BACKGROUND = 1, SLOT_BALL = 2, SLOT_LIGHT = 3, SLOT_DISC = 4;
constexpr int32_t BALL = 96; // size of the ball sprite and the masks

int32_t total_frames = 0; // 0: every scene at full length

// --- the pictures, written as BMP files at start -------------------------------------------

// Writes a BMP of 8 (bytes) or 24 bits (0xRRGGBB) per pixel from top-down `pixels`.
std::string write_bmp(const char* name, int32_t width, int32_t height, int32_t bits,
                      const std::vector<uint32_t>& pixels) {
    const char* folder = std::getenv("TMPDIR");
    const std::string path =
        std::string(folder && *folder ? folder : "/tmp") + "/fxdemo_" + name + ".bmp";
    std::vector<uint8_t> bytes;
    for (const uint32_t p : pixels) {
        if (bits == 8) {
            bytes.push_back(static_cast<uint8_t>(p));
        } else {
            bytes.insert(bytes.end(), {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8),
                                       static_cast<uint8_t>(p >> 16)});
        }
    }
    const std::vector<uint8_t> out = bmp_encode_pixels({width, height, bits, bytes.data()});
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
    }
    return path;
}

// Distance of (x, y) from the centre of a BALL x BALL square, 0 at the centre, 1 at the edge.
double radius_at(int32_t x, int32_t y) {
    const double dx = (x - BALL / 2 + 0.5) / (BALL / 2), dy = (y - BALL / 2 + 0.5) / (BALL / 2);
    return std::sqrt(dx * dx + dy * dy);
}

bool load_pictures() {
    std::vector<uint32_t> background(WIDTH * HEIGHT);
    for (int32_t y = 0; y < HEIGHT; ++y) {
        for (int32_t x = 0; x < WIDTH; ++x) {
            const bool check = ((x / 40) + (y / 40)) % 2 == 0;
            const uint32_t red = static_cast<uint32_t>(x * 255 / WIDTH);
            const uint32_t blue = static_cast<uint32_t>(y * 255 / HEIGHT);
            const uint32_t green = check ? 150 : 60;
            background[static_cast<size_t>(y * WIDTH + x)] = (red << 16) | (green << 8) | blue;
        }
    }
    std::vector<uint32_t> ball(BALL * BALL), light(BALL * BALL), disc(BALL * BALL);
    for (int32_t y = 0; y < BALL; ++y) {
        for (int32_t x = 0; x < BALL; ++x) {
            const double r = radius_at(x, y);
            const size_t i = static_cast<size_t>(y * BALL + x);
            const auto shade = static_cast<uint32_t>(255 * (1.0 - 0.6 * r));
            ball[i] = r < 1.0 ? (shade << 16) | ((shade / 2) << 8) | 40 : 0; // black: see-through
            light[i] = r < 1.0 ? static_cast<uint32_t>(128 + 127 * (1.0 - r)) : 128;
            disc[i] = r < 1.0 ? 255 : 0;
        }
    }
    return sprite_load(SLOT_BACKGROUND, SPRITE_MODE_DEFAULT,
                       write_bmp("background", WIDTH, HEIGHT, 24, background).c_str()) &&
           sprite_load(SLOT_BALL, SPRITE_MODE_DEFAULT,
                       write_bmp("ball", BALL, BALL, 24, ball).c_str()) &&
           sprite_load(SLOT_LIGHT, SPRITE_MODE_MASK,
                       write_bmp("light", BALL, BALL, 8, light).c_str()) &&
           sprite_load(SLOT_DISC, SPRITE_MODE_MASK, write_bmp("disc", BALL, BALL, 8, disc).c_str());
}

// --- the scenes ------------------------------------------------------------------------------

// Where the moving shape is at frame `t` of a scene: a slow loop around the screen.
int32_t path_x(int32_t t) {
    return static_cast<int32_t>(WIDTH / 2 - BALL / 2 + 220 * std::cos(t * 0.05));
}
int32_t path_y(int32_t t) {
    return static_cast<int32_t>(HEIGHT / 2 - BALL / 2 + 150 * std::sin(t * 0.07));
}

void scene_shadow(int32_t t, int32_t) {
    sprite_show(SLOT_BACKGROUND, 0, 0);
    fx_shadow(SLOT_DISC, path_x(t) + 12, path_y(t) + 12);
    sprite_show_keyed(SLOT_BALL, path_x(t), path_y(t));
}

void scene_fill_mask(int32_t t, int32_t) {
    sprite_show(SLOT_BACKGROUND, 0, 0);
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t u = t + i * 30;
        fx_fill_mask(SLOT_DISC, path_x(u), path_y(u), (u * 5) % 256, (u * 3) % 256, 255 - u % 256);
    }
}

void scene_light_map(int32_t t, int32_t) {
    sprite_show(SLOT_BACKGROUND, 0, 0);
    fx_set_light_tint(0, 0, 0);
    fx_light_map(SLOT_LIGHT, path_x(t), path_y(t));
    fx_set_light_tint(60, -30, -30); // a warmer second light
    fx_light_map(SLOT_LIGHT, WIDTH - BALL - path_x(t), path_y(t + 40));
    fx_set_light_tint(0, 0, 0);
}

void scene_brighten(int32_t t, int32_t) {
    sprite_show(SLOT_BACKGROUND, 0, 0);
    const int32_t pulse = static_cast<int32_t>(127 + 127 * std::sin(t * 0.1));
    fx_brighten_rect(80, 80, 200, 140, pulse, pulse, pulse);
    fx_brighten_rect(path_x(t) - 40, path_y(t) - 40, 180, 180, 0, pulse / 2, pulse);
}

void scene_translucent(int32_t t, int32_t length) {
    sprite_show(SLOT_BACKGROUND, 0, 0);
    const int32_t alpha = 1 + (t * 254) / (length > 1 ? length - 1 : 1); // sweeps 1..255
    for (int32_t i = 0; i < 5; ++i) fx_translucent(SLOT_BALL, 20 + i * 120, 80, alpha);
    for (int32_t i = 0; i < 5; ++i) fx_translucent(SLOT_BALL, 20 + i * 120, 300, -1); // even mix
}

void scene_buffered(int32_t t, int32_t) {
    // Everything drawn into the system-memory copy, then shown in one copy.
    if (!fx_begin_buffered()) return;
    sprite_show(SLOT_BACKGROUND, 0, 0);
    fx_light_map(SLOT_LIGHT, path_x(t), path_y(t));
    fx_shadow(SLOT_DISC, path_x(t + 60) + 10, path_y(t + 60) + 10);
    fx_translucent(SLOT_BALL, path_x(t + 60), path_y(t + 60), 160);
    fx_end_buffered();
}

void scene_gamma_fade(int32_t t, int32_t length) {
    if (t == 0) screen_set_gamma(0, 0, 0, 1); // remember the ramp the fade starts from
    scene_shadow(t, length);
    const int32_t level = 255 - (t * 255) / (length > 1 ? length - 1 : 1);
    screen_set_gamma(level, level, level, 0);
}

struct Scene {
    const char* name;
    void (*draw)(int32_t t, int32_t length);
};

const Scene scenes[] = {
    {"shadow", scene_shadow},           {"fill mask", scene_fill_mask},
    {"light map", scene_light_map},     {"brighten rectangle", scene_brighten},
    {"translucent", scene_translucent}, {"buffered drawing", scene_buffered},
    {"gamma fade", scene_gamma_fade},
};
constexpr int32_t SCENE_COUNT = sizeof(scenes) / sizeof(scenes[0]);

// The caller's window has no display procedure of its own: its events are read here.
bool quit_asked() {
    bool quit = false;
    for (int32_t e = platform()->next_event(); e != PLATFORM_EVENT_NONE;
         e = platform()->next_event()) {
        quit = quit || e == PLATFORM_EVENT_QUIT;
    }
    return quit;
}

void fail(const char* text) {
    message_box("fxdemo", 0, text);
    game_exit();
}

void demo_main() {
    runtime_prologue();
    if (!sprites_init(10)) fail("Could not start the sprite table");
    PlatformWindow* window = platform()->window_create("fxdemo", WIDTH, HEIGHT);
    if (!window) fail("Could not create the window");

    // The drawing area is the client area: inside the frame, below the caption.
    PlatformRect outer{};
    platform()->window_rect(window, &outer);
    const int32_t frame = ((outer.right - outer.left) - WIDTH) / 2;
    const int32_t caption = (outer.bottom - outer.top) - HEIGHT - frame;
    if (!screen_open_windowed(window, frame, caption, WIDTH, HEIGHT, 0, frame, frame))
        fail("Could not open the windowed display");
    screen_set_frame_rate(60);
    if (!load_pictures()) fail("Could not load the pictures");

    const int32_t per_scene =
        total_frames > 0 ? (total_frames + SCENE_COUNT - 1) / SCENE_COUNT : FRAMES_PER_SCENE;
    int32_t shown = 0;
    bool stop = false;
    for (int32_t s = 0; s < SCENE_COUNT && !stop; ++s) {
        std::printf("fxdemo: %s\n", scenes[s].name);
        std::fflush(stdout);
        for (int32_t t = 0; t < per_scene && !stop; ++t) {
            stop = quit_asked() || (total_frames > 0 && shown >= total_frames);
            if (stop) break;
            scenes[s].draw(t, per_scene);
            screen_flip();
            ++shown;
        }
    }
    screen_close();
    platform()->window_destroy(window);
    game_exit();
}

} // namespace

int main(int argc, char** argv) {
    if (const char* env = std::getenv("FXDEMO_FRAMES")) total_frames = std::atoi(env);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) total_frames = std::atoi(argv[i + 1]);
    }
    process_entry(argc, argv, demo_main);
}
