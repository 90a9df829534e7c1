// The screen family's speed beside SDL's own: a play frame drawn into the 16-bit back buffer,
// one software present scaled to 1280 x 960 (beside SDL's slowest and fastest software paths),
// and loading the game's 90 bitmaps.
#include "platform/headless/headless.h"
#include "platform/picture_scale.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/screen.h"
#include "tests/support/file_fixtures.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The frame is W x H at 2 bytes a pixel, so 1280 bytes a row. The present benchmarks fill a 2W x
// 2H window at 4 bytes a pixel, 5120 bytes a row.
constexpr int32_t W = 640, H = 480;
constexpr int32_t TILE = 32;
constexpr int32_t SLOT_BG = 1, SLOT_TILE = 2, SLOT_ACTOR = 3, SLOT_DIGIT = 4;

// Where the game puts things in a frame of play: 12 x 13 tiles, 5 actors, 5 digits.
struct Placement {
    int32_t x, y;
};

// Row by row from (32, 32) to (384, 416), 156 placements in all. The last tile ends at (416, 448),
// inside the 640 x 480 frame, so no tile needs clipping.
std::vector<Placement> tiles() {
    std::vector<Placement> at;
    for (int32_t r = 1; r <= 13; ++r)
        for (int32_t c = 1; c <= 12; ++c) at.push_back({TILE * c, TILE * r});
    return at;
}

const Placement actors[] = {{64, 96}, {130, 200}, {300, 317}, {250, 64}, {384, 402}};
// A step of 30 is less than the 32-pixel width, so neighbours overlap by two columns and the later
// digit is drawn over the earlier one.
const Placement digits[] = {{448, 200}, {478, 200}, {508, 200}, {538, 200}, {568, 200}};

// A 24-bit BMP; `transparent` leaves a black ring around a coloured middle, like an actor.
std::vector<uint8_t> bmp(int32_t width, int32_t height, uint32_t seed, bool transparent) {
    BmpFile file{width, height, 24, {}};
    file.pad = 0;
    for (int32_t y = height - 1; y >= 0; --y) { // the rows as they were written, bottom first
        for (int32_t x = 0; x < width; ++x) {
            // At width 32, columns 0 to 5 and 26 to 31 are clear in every row. Between them so is
            // each pixel whose x + y divides by 7, such as (10, 4), so a keyed copy meets runs of
            // at most six coloured pixels.
            const bool clear = transparent && (x < 6 || x >= width - 6 || (x + y) % 7 == 0);
            // The OR keeps each channel at 128 or more, so a coloured pixel stays non-zero even
            // when cut to 5 or 6 bits. Only the clear pixels can match a key of 0.
            file.pixels.push_back(clear ? 0
                                        : (seed * 2654435761u + x * 977u + y * 131u) | 0x808080);
        }
    }
    return bmp_file_bytes(file);
}

// Returns the path so that a bitmap can be written and loaded in one expression: the temporary
// string behind c_str() lives until the surrounding sprite_load call has returned.
std::string write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    write_bytes(path.string(), bytes);
    return path.string();
}

std::filesystem::path bench_dir() {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "vellanor_screen_bench";
    std::filesystem::create_directories(dir);
    return dir;
}

// --- a play frame ---

void open_headless_display() {
    // The benchmark library may call a benchmark function several times in one process while it
    // settles the iteration count, so sprites and screen from an earlier call are dropped before
    // new ones are set up.
    platform_select("headless");
    headless_reset();
    sprites_free_all();
    screen_close();
    sprites_init(99);
    screen_open(W, H, 16, "bench");
}

void BM_PlayFrame_Ours(benchmark::State& state) {
    open_headless_display();
    const std::filesystem::path dir = bench_dir();
    sprite_load(SLOT_BG, 0, write(dir / "bg.bmp", bmp(W, H, 1, false)).c_str());
    sprite_load(SLOT_TILE, 0, write(dir / "tile.bmp", bmp(TILE, TILE, 2, false)).c_str());
    sprite_load(SLOT_ACTOR, 0, write(dir / "actor.bmp", bmp(TILE, TILE, 3, true)).c_str());
    sprite_load(SLOT_DIGIT, 0, write(dir / "digit.bmp", bmp(TILE, TILE, 4, true)).c_str());
    const std::vector<Placement> maze = tiles();
    // Only this loop is timed; writing and loading the bitmaps is not. The layers go back to
    // front, since each covers the last: 307,200 background pixels, 159,744 of tiles and 10,240 of
    // keyed sprites are visited per frame.
    for (auto _ : state) {
        sprite_show(SLOT_BG, 0, 0);
        for (const Placement& p : maze) sprite_show(SLOT_TILE, p.x, p.y);
        for (const Placement& p : actors) sprite_show_keyed(SLOT_ACTOR, p.x, p.y);
        for (const Placement& p : digits) sprite_show_keyed(SLOT_DIGIT, p.x, p.y);
        // These two lines make the compiler treat the pixels as read, so that it can't drop the
        // drawing as unused work.
        benchmark::DoNotOptimize(display_state().back_buffer->pixels);
        benchmark::ClobberMemory();
    }
    sprites_free_all();
    screen_close();
}
BENCHMARK(BM_PlayFrame_Ours)->Unit(benchmark::kMicrosecond);

// SDL_RWFromConstMem reads the caller's bytes in place, so `file` must last until the load is
// done; a temporary argument does. The 1 passed to SDL_LoadBMP_RW makes it close `rw`. The caller
// frees the returned surface.
SDL_Surface* sdl_sprite(const std::vector<uint8_t>& file, bool keyed) {
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
    // Converting here, outside the timed loop, gives the sprite the target's format, so the blits
    // only copy or key. The key is set afterwards because its value is a pixel in the surface's
    // own format.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB565, 0);
    SDL_FreeSurface(loaded);
    if (keyed) SDL_SetColorKey(converted, SDL_TRUE, 0);
    return converted;
}

void BM_PlayFrame_SdlBlitSurface(benchmark::State& state) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, W, H, 16, SDL_PIXELFORMAT_RGB565);
    // The same sizes, seeds and clear pixels as in BM_PlayFrame_Ours, so both benchmarks draw the
    // same pictures at the same places.
    SDL_Surface* bg = sdl_sprite(bmp(W, H, 1, false), false);
    SDL_Surface* tile = sdl_sprite(bmp(TILE, TILE, 2, false), false);
    SDL_Surface* actor = sdl_sprite(bmp(TILE, TILE, 3, true), true);
    SDL_Surface* digit = sdl_sprite(bmp(TILE, TILE, 4, true), true);
    const std::vector<Placement> maze = tiles();
    auto blit = [target](SDL_Surface* s, const Placement& p) {
        // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so each
        // call gets a fresh one and the placements stay as they are.
        SDL_Rect at{p.x, p.y, s->w, s->h};
        SDL_BlitSurface(s, nullptr, target, &at);
    };
    for (auto _ : state) {
        blit(bg, {0, 0});
        for (const Placement& p : maze) blit(tile, p);
        for (const Placement& p : actors) blit(actor, p);
        for (const Placement& p : digits) blit(digit, p);
        benchmark::DoNotOptimize(target->pixels);
        benchmark::ClobberMemory();
    }
    for (SDL_Surface* s : {target, bg, tile, actor, digit}) SDL_FreeSurface(s);
}
BENCHMARK(BM_PlayFrame_SdlBlitSurface)->Unit(benchmark::kMicrosecond);

// --- one present at 2x on the software path ---

std::vector<uint16_t> frame_565() {
    std::vector<uint16_t> pixels(static_cast<size_t>(W) * H);
    // The product is shifted and then cut to 16 bits: pixel 1 is 5062, and pixel 13 is 65817 -
    // 65536 = 281. Neighbours in a row differ by about 30 steps of green, so a picture shifted
    // sideways by one pixel fails same_picture.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i * 40503u >> 3);
    return pixels;
}

PlatformGamma identity_gamma() {
    PlatformGamma identity;
    for (int32_t v = 0; v < 256; ++v) {
        // Multiplying by 257 repeats the byte in both halves of the 16-bit entry: 0 stays 0, 128
        // becomes 0x8080 and 255 becomes 65535. The high byte is thus the input value itself.
        identity.red[v] = identity.green[v] = identity.blue[v] = static_cast<uint16_t>(v * 257);
    }
    return identity;
}

// Our present of the frame into a 1280 x 960 XRGB picture.
void present_ours(const std::vector<uint16_t>& frame, const PlatformGamma& gamma,
                  uint32_t* window) {
    // The image only points into `frame`, which must hold W * H pixels. `window` must have room
    // for 1280 x 960 words without padding between rows.
    const PlatformImage image{reinterpret_cast<const uint8_t*>(frame.data()), W, H, W * 2, 16};
    picture_scale_image(image, &gamma, window, 2 * W * 4, 2 * W, 2 * H);
}

// A peer's picture counts only when it shows what ours does (each channel within the rounding
// of 5 and 6 bits to 8).
bool same_picture(const SDL_Surface* window, const std::vector<uint16_t>& frame) {
    std::vector<uint32_t> ours(static_cast<size_t>(2 * W) * 2 * H);
    present_ours(frame, identity_gamma(), ours.data());
    for (int32_t y = 0; y < 2 * H; ++y) {
        // SDL may pad its rows, so the peer's are found by the surface's pitch, while ours are
        // packed.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(window->pixels) + static_cast<size_t>(y) * window->pitch);
        for (int32_t x = 0; x < 2 * W; ++x) {
            const uint32_t a = row[x], b = ours[static_cast<size_t>(y) * 2 * W + x];
            // The three shifts pick blue, green and red; the top byte of an XRGB pixel carries no
            // colour and is not compared.
            for (int32_t shift : {0, 8, 16}) {
                const int32_t d = static_cast<int32_t>((a >> shift) & 0xFF) -
                                  static_cast<int32_t>((b >> shift) & 0xFF);
                // Widening 5 bits by a plain shift turns 31 into 248, while repeating the top bits
                // gives 255: a difference of 7, which passes. For 6 bits the same case gives 252
                // and 255.
                if (d > 7 || d < -7) return false;
            }
        }
    }
    return true;
}

void BM_Present2x_Ours(benchmark::State& state) {
    const std::vector<uint16_t> frame = frame_565();
    const PlatformGamma identity = identity_gamma();
    std::vector<uint32_t> window(static_cast<size_t>(2 * W) * 2 * H);
    for (auto _ : state) {
        present_ours(frame, identity, window.data());
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Present2x_Ours)->Unit(benchmark::kMicrosecond);

void BM_Present2x_SdlSoftwareRenderer(benchmark::State& state) {
    const std::vector<uint16_t> frame = frame_565();
    // SDL takes the scale quality when a texture is created, so the hint must come first. Nearest
    // turns each pixel into a plain 2 x 2 block; a linear filter would blend neighbours and fail
    // the comparison below.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Surface* window =
        SDL_CreateRGBSurfaceWithFormat(0, 2 * W, 2 * H, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(window);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, W, H);
    const SDL_Rect at{0, 0, 2 * W, 2 * H};
    for (auto _ : state) {
        SDL_UpdateTexture(texture, nullptr, frame.data(), W * 2);
        SDL_RenderCopy(renderer, texture, nullptr, &at);
        // The renderer may queue the copy, and presenting flushes the queue, so the drawing itself
        // falls inside the timed loop.
        SDL_RenderPresent(renderer);
        benchmark::DoNotOptimize(window->pixels);
        benchmark::ClobberMemory();
    }
    // Checked once, after timing. Each iteration draws the same frame, so the last picture stands
    // for them all.
    if (!same_picture(window, frame)) state.SkipWithError("the picture differs from ours");
    // The texture belongs to the renderer and the renderer draws into the surface, so they go in
    // that order.
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(window);
}
BENCHMARK(BM_Present2x_SdlSoftwareRenderer)->Unit(benchmark::kMicrosecond);

// SDL's fastest software paths to a 32-bit window surface, as SDL_UpdateWindowSurface shows it
// (the push to the X server is left out, as it is in ours): a blit converts the frame to the
// window's format at 1x, then a scaled blit between surfaces of one format stretches it.
void BM_Present2x_SdlBlitScaled(benchmark::State& state) {
    std::vector<uint16_t> frame = frame_565();
    // The surface borrows the frame's pixels: `frame` must outlive it, and SDL_FreeSurface leaves
    // them alone.
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(frame.data(), W, H, 16, W * 2, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* converted = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* window =
        SDL_CreateRGBSurfaceWithFormat(0, 2 * W, 2 * H, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Rect at{0, 0, 2 * W, 2 * H};
    for (auto _ : state) {
        // Converting before stretching handles 307,200 pixels instead of the 1,228,800 of the
        // window.
        SDL_BlitSurface(source, nullptr, converted, nullptr);
        SDL_BlitScaled(converted, nullptr, window, &at);
        benchmark::DoNotOptimize(window->pixels);
        benchmark::ClobberMemory();
    }
    if (!same_picture(window, frame)) state.SkipWithError("the picture differs from ours");
    for (SDL_Surface* s : {source, converted, window}) SDL_FreeSurface(s);
}
BENCHMARK(BM_Present2x_SdlBlitScaled)->Unit(benchmark::kMicrosecond);

// ... and the software renderer with a texture in the window's own format: the frame converted
// into the locked texture, then a scaled copy that needs no conversion.
void BM_Present2x_SdlRgb888Texture(benchmark::State& state) {
    const std::vector<uint16_t> frame = frame_565();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Surface* window =
        SDL_CreateRGBSurfaceWithFormat(0, 2 * W, 2 * H, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(window);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, W, H);
    const SDL_Rect at{0, 0, 2 * W, 2 * H};
    for (auto _ : state) {
        void* pixels = nullptr;
        int pitch = 0;
        // The row pitch comes from the lock, since it may exceed W * 4. The pixels may be written
        // only until the unlock, which must come before the copy that draws them.
        SDL_LockTexture(texture, nullptr, &pixels, &pitch);
        SDL_ConvertPixels(W, H, SDL_PIXELFORMAT_RGB565, frame.data(), W * 2, SDL_PIXELFORMAT_RGB888,
                          pixels, pitch);
        SDL_UnlockTexture(texture);
        SDL_RenderCopy(renderer, texture, nullptr, &at);
        SDL_RenderPresent(renderer);
        benchmark::DoNotOptimize(window->pixels);
        benchmark::ClobberMemory();
    }
    if (!same_picture(window, frame)) state.SkipWithError("the picture differs from ours");
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(window);
}
BENCHMARK(BM_Present2x_SdlRgb888Texture)->Unit(benchmark::kMicrosecond);

// --- loading the game's 90 bitmaps ---

// The game's sizes: the 640 x 480 background, two banners, 87 sprites of 32 x 32.
std::vector<std::string> write_game_bitmaps() {
    const std::filesystem::path dir = bench_dir() / "data";
    std::filesystem::create_directories(dir);
    std::vector<std::string> paths;
    paths.push_back(write(dir / "back.bmp", bmp(W, H, 7, false)));
    paths.push_back(write(dir / "level.bmp", bmp(372, 120, 8, false)));
    paths.push_back(write(dir / "over.bmp", bmp(372, 200, 9, false)));
    // With the three above, these make 90. Seeds run from 10 to 96, clear of the 7 to 9 already
    // used, and the 44 even-numbered sprites have clear pixels.
    for (int32_t i = 0; i < 87; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "s%d.bmp", i);
        paths.push_back(
            write(dir / name, bmp(TILE, TILE, static_cast<uint32_t>(i + 10), i % 2 == 0)));
    }
    return paths;
}

void BM_Load90Bitmaps(benchmark::State& state) {
    open_headless_display();
    const std::vector<std::string> paths = write_game_bitmaps();
    for (auto _ : state) {
        int32_t loaded = 0;
        for (size_t i = 0; i < paths.size(); ++i) {
            // The results are summed, so the check below relies on a successful load returning 1.
            // Slots 0 to 89 are used, and from the second iteration on each load goes into a slot
            // that was loaded before.
            loaded += sprite_load(static_cast<int32_t>(i), 0, paths[i].c_str());
        }
        if (loaded != 90) state.SkipWithError("a bitmap did not load");
    }
    sprites_free_all();
    screen_close();
}
BENCHMARK(BM_Load90Bitmaps)->Unit(benchmark::kMicrosecond);

} // namespace
