// The host's own keys, the arrow remapping, the output volume and the screenshot file.
#include "platform/host_keys.h"

#include "platform/key_codes.h"
#include "platform/pixel_format.h"
#include "platform/png_writer.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Up, left, right, down: the order of the settings' arrow_keys.
constexpr int32_t ARROWS[PLATFORM_ARROW_COUNT] = {SCAN_UP, SCAN_LEFT, SCAN_RIGHT, SCAN_DOWN};
constexpr int32_t GAIN_ONE = 65536;
// Screenshots numbered up to this; past it, the last one is overwritten.
constexpr int32_t SCREENSHOT_NUMBERS = 10000;

bool is_remapped(const PlatformSettings& settings, int32_t dik) {
    for (const uint8_t key : settings.arrow_keys) {
        if (key != 0 && key == dik) return true;
    }
    return false;
}

uint32_t argb_of(const uint8_t* row, int32_t x, int32_t depth, const GammaTables8& t) {
    uint8_t r, g, b;
    switch (depth) {
    case 16: {
        uint16_t p;
        std::memcpy(&p, row + x * 2, 2);
        const Rgb888 c = rgb565_expand(p);
        r = c.r, g = c.g, b = c.b;
        break;
    }
    case 24:
    case 32: {
        const uint8_t* p = row + x * (depth / 8);
        r = p[2], g = p[1], b = p[0];
        break;
    }
    default: // 8-bit indices without a palette: grey levels
        r = g = b = row[x];
        break;
    }
    return 0xFF000000u | uint32_t{t.red[r]} << 16 | uint32_t{t.green[g]} << 8 | t.blue[b];
}

bool file_exists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

} // namespace

HostKeyAction host_key_action(const PlatformSettings& settings, int32_t dik) {
    if (!settings.extra_keys || is_remapped(settings, dik)) return HOST_KEY_NONE;
    switch (dik) {
    case SCAN_M:
        return HOST_KEY_MUTE;
    case SCAN_MINUS:
        return HOST_KEY_VOLUME_DOWN;
    case SCAN_EQUALS:
        return HOST_KEY_VOLUME_UP;
    case SCAN_P:
    case SCAN_PAUSE:
        return HOST_KEY_PAUSE;
    case SCAN_F12:
        return HOST_KEY_SCREENSHOT;
    default:
        return HOST_KEY_NONE;
    }
}

bool host_key_apply_sound(PlatformSettings* settings, HostKeyAction action) {
    const PlatformSettings before = *settings;
    switch (action) {
    case HOST_KEY_MUTE:
        settings->muted = !settings->muted;
        break;
    case HOST_KEY_VOLUME_DOWN:
    case HOST_KEY_VOLUME_UP: {
        const int32_t step = action == HOST_KEY_VOLUME_UP ? 1 : -1;
        const int32_t volume = settings->volume + step;
        settings->volume = volume < 0                     ? 0
                           : volume > PLATFORM_VOLUME_MAX ? PLATFORM_VOLUME_MAX
                                                          : volume;
        settings->muted = false;
        break;
    }
    default:
        break;
    }
    return settings->muted != before.muted || settings->volume != before.volume;
}

void host_keys_remap_arrows(const PlatformSettings& settings, uint8_t state[PLATFORM_KEY_COUNT]) {
    for (int32_t i = 0; i < PLATFORM_ARROW_COUNT; ++i) {
        const uint8_t key = settings.arrow_keys[i];
        if (key != 0 && (state[key] & PLATFORM_KEY_DOWN)) state[ARROWS[i]] = PLATFORM_KEY_DOWN;
    }
}

int32_t host_volume_gain(const PlatformSettings& settings) {
    if (settings.muted || settings.volume <= 0) return 0;
    if (settings.volume >= PLATFORM_VOLUME_MAX) return GAIN_ONE;
    return settings.volume * GAIN_ONE / PLATFORM_VOLUME_MAX;
}

void host_volume_apply(int16_t* samples, int32_t count, int32_t gain) {
    if (gain >= GAIN_ONE) return;
    if (gain <= 0) {
        std::memset(samples, 0, static_cast<size_t>(count) * sizeof *samples);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        samples[i] = static_cast<int16_t>(int32_t{samples[i]} * gain / GAIN_ONE);
    }
}

std::string host_screenshot_save(const PlatformImage& picture, const PlatformGamma* gamma,
                                 const std::string& folder) {
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0) return "";
    const GammaTables8 tables = gamma_tables8(gamma);
    std::vector<uint32_t> argb(static_cast<size_t>(picture.width) * picture.height);
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.pixels + static_cast<ptrdiff_t>(y) * picture.pitch;
        for (int32_t x = 0; x < picture.width; ++x) {
            argb[static_cast<size_t>(y) * picture.width + x] =
                argb_of(row, x, picture.depth, tables);
        }
    }
    std::string path;
    for (int32_t n = 1; n <= SCREENSHOT_NUMBERS; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "vellanor-%04d.png", n);
        path = folder + "/" + name;
        if (!file_exists(path)) break;
    }
    const std::vector<uint8_t> png = png_encode_rgba(picture.width, picture.height, argb);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "";
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (std::fclose(f) != 0 || !written) {
        std::remove(path.c_str());
        return "";
    }
    return path;
}
