// The host's own keys, the arrow remapping, the output volume and the screenshot file.
#include "platform/host_keys.h"

#include "platform/host_files.h"
#include "platform/key_codes.h"
#include "platform/pixel_format.h"
#include "platform/png_writer.h"
#include "platform/utf8_path.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// Up, left, right, down: the order of the settings' arrow_keys.
constexpr int32_t ARROWS[PLATFORM_ARROW_COUNT] = {SCAN_UP, SCAN_LEFT, SCAN_RIGHT, SCAN_DOWN};
constexpr int32_t GAIN_ONE = 65536;
// Screenshots are numbered up to this; past it none is saved, so that none is overwritten.
constexpr int32_t SCREENSHOT_NUMBERS = 10000;
constexpr const char* SCREENSHOT_PREFIX = "vellanor-";
constexpr const char* SCREENSHOT_SUFFIX = ".png";

bool is_remapped(const PlatformSettings& settings, int32_t dik) {
    for (const uint8_t key : settings.arrow_keys) {
        // An entry of 0 means no key is set for that arrow, so it must not match scan code 0.
        if (key != 0 && key == dik) return true;
    }
    return false;
}

uint32_t argb_of(const uint8_t* row, int32_t x, int32_t depth, const GammaTables8& t) {
    uint8_t r, g, b;
    switch (depth) {
    case 16: {
        uint16_t p;
        // Copied bytewise, since nothing here guarantees that the row is aligned for 16-bit reads.
        std::memcpy(&p, row + x * 2, 2);
        const Rgb888 c = rgb565_expand(p);
        r = c.r, g = c.g, b = c.b;
        break;
    }
    case 24:
    case 32: {
        const uint8_t* p = row + x * (depth / 8);
        // Bytes lie blue, green, red; at depth 32 the step passes over the fourth byte.
        r = p[2], g = p[1], b = p[0];
        break;
    }
    default: // 8-bit indices without a palette: grey levels
        r = g = b = row[x];
        break;
    }
    return 0xFF000000u | uint32_t{t.red[r]} << 16 | uint32_t{t.green[g]} << 8 | t.blue[b];
}

// The next number to try in the folder last saved into: found once by a look at the folder's
// names, then counted on, so that a folder of many pictures is not read at every shot.
struct ScreenshotNumbers {
    std::string folder;
    int32_t next;
};

ScreenshotNumbers& screenshot_numbers() {
    static ScreenshotNumbers numbers{};
    return numbers;
}

// The number of a screenshot's file name (vellanor-NNNN.png, four digits or more); 0 for any
// other name.
int32_t screenshot_number(const std::string& name) {
    const size_t prefix = std::strlen(SCREENSHOT_PREFIX), suffix = std::strlen(SCREENSHOT_SUFFIX);
    if (name.size() < prefix + 4 + suffix || name.compare(0, prefix, SCREENSHOT_PREFIX) != 0 ||
        name.compare(name.size() - suffix, suffix, SCREENSHOT_SUFFIX) != 0) {
        return 0;
    }
    const size_t end = name.size() - suffix;
    if (end - prefix > 6) return 0; // beyond any number given out
    int32_t n = 0;
    for (size_t at = prefix; at < end; ++at) {
        if (name[at] < '0' || name[at] > '9') return 0;
        n = n * 10 + (name[at] - '0');
    }
    return n;
}

// One past the highest screenshot number in `folder` (1 for none): the names are listed, no
// file is opened.
int32_t number_after_highest(const std::string& folder) {
    std::error_code error;
    int32_t highest = 0;
    std::filesystem::directory_iterator entry(utf8_path(folder), error), end;
    for (; !error && entry != end; entry.increment(error)) {
        const int32_t n = screenshot_number(utf8_string(entry->path().filename()));
        if (n > highest) highest = n;
    }
    return highest + 1;
}

// Makes the next free number's file in `folder`, never opening a name that exists: a name made
// meanwhile by another program is passed over. Null with the reason in `problem`.
HostNewFile* next_screenshot_file(const std::string& folder, std::string* path,
                                  std::string* problem) {
    ScreenshotNumbers& numbers = screenshot_numbers();
    if (numbers.folder != folder) numbers = {folder, number_after_highest(folder)};
    for (; numbers.next <= SCREENSHOT_NUMBERS; ++numbers.next) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%04d%s", SCREENSHOT_PREFIX,
                      static_cast<int>(numbers.next), SCREENSHOT_SUFFIX);
        *path = folder + "/" + name;
        bool taken = false;
        HostNewFile* file = host_new_file(*path, &taken);
        if (file) {
            ++numbers.next;
            return file;
        }
        if (!taken) {
            *problem = "cannot make " + *path;
            numbers.folder.clear(); // looked at afresh next time: it may be made meanwhile
            return nullptr;
        }
    }
    *problem = "every number up to " + std::to_string(SCREENSHOT_NUMBERS) + " is taken in " +
               folder + "; none is overwritten";
    numbers.folder.clear(); // looked at afresh next time, when some may have gone
    return nullptr;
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
        // Even at the limit a volume key lifts the mute, and the comparison below then reports a
        // change.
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
        // Only sets and never clears, so the real arrow key still works beside its substitute.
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
        // The product fits 32 bits because gain is below 65536 here: -32768 * 65535 is
        // -2147450880. Division rounds toward zero, so at gain 32768 a sample of -3 becomes -1.
        samples[i] = static_cast<int16_t>(int32_t{samples[i]} * gain / GAIN_ONE);
    }
}

std::string host_screenshot_save(const PlatformImage& picture, const PlatformGamma* gamma,
                                 const std::string& folder, std::string* problem) {
    std::string unused;
    if (!problem) problem = &unused;
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0) {
        *problem = "no picture is shown";
        return "";
    }
    const GammaTables8 tables = gamma_tables8(gamma);
    std::vector<uint32_t> argb(static_cast<size_t>(picture.width) * picture.height);
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.pixels + static_cast<ptrdiff_t>(y) * picture.pitch;
        for (int32_t x = 0; x < picture.width; ++x) {
            argb[static_cast<size_t>(y) * picture.width + x] =
                argb_of(row, x, picture.depth, tables);
        }
    }
    // Encoded before a name is taken, so that a failed encoding leaves no empty file.
    const std::vector<uint8_t> png = png_encode_rgba(picture.width, picture.height, argb);
    if (png.empty()) {
        *problem = "no memory to encode the picture";
        return "";
    }
    std::string path;
    HostNewFile* file = next_screenshot_file(folder, &path, problem);
    if (!file) return "";
    const bool written = host_new_file_write(file, png.data(), static_cast<int64_t>(png.size()));
    if (!host_new_file_close(file) || !written) {
        host_file_remove(path);
        *problem = "cannot write " + path;
        return "";
    }
    return path;
}
