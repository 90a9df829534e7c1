// The option parser and the options in force.
#include "platform/options.h"

#include <cstdio>
#include <cstring>

namespace {

PlatformOptions options_in_force = {PLATFORM_START_DEFAULT, 0, false};

void set_error(char* error, int32_t error_size, const char* format, const char* argument) {
    if (!error || error_size <= 0) return;
    std::snprintf(error, static_cast<size_t>(error_size), format, argument);
}

// A whole number 1..PLATFORM_SCALE_MAX in decimal digits only; 0 when `text` is anything else.
int32_t parse_scale(const char* text) {
    int32_t value = 0;
    if (*text == 0) return 0;
    for (const char* p = text; *p != 0; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + (*p - '0');
        if (value > PLATFORM_SCALE_MAX) return 0;
    }
    return value;
}

bool is(const char* argument, const char* long_name, const char* short_name) {
    return std::strcmp(argument, long_name) == 0 ||
           (short_name && std::strcmp(argument, short_name) == 0);
}

} // namespace

const PlatformOptions& platform_options() {
    return options_in_force;
}

void platform_set_options(const PlatformOptions& options) {
    options_in_force = options;
}

PlatformOptions platform_default_options() {
    return {PLATFORM_START_DEFAULT, 0, false};
}

int32_t platform_parse_options(int argc, const char* const* argv, PlatformOptions* options,
                               char* error, int32_t error_size) {
    *options = platform_default_options();
    set_error(error, error_size, "%s", "");
    int32_t result = PLATFORM_PARSE_RUN;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (is(a, "--help", "-h")) return PLATFORM_PARSE_HELP;
        if (is(a, "--version", "-V")) {
            result = PLATFORM_PARSE_VERSION;
        } else if (result == PLATFORM_PARSE_ERROR) {
            continue; // keep looking for --help or --version; the first error stays reported
        } else if (is(a, "--window", "-w")) {
            options->start_mode = PLATFORM_START_WINDOW;
        } else if (is(a, "--fullscreen", "-f")) {
            options->start_mode = PLATFORM_START_FULLSCREEN;
        } else if (is(a, "--nosound", nullptr)) {
            options->no_sound = true;
        } else if (is(a, "--scale", "-s") || std::strncmp(a, "--scale=", 8) == 0) {
            const char* value = std::strncmp(a, "--scale=", 8) == 0 ? a + 8 : nullptr;
            if (!value && i + 1 < argc) value = argv[++i];
            if (!value) {
                set_error(error, error_size, "%s needs a number", a);
                result = PLATFORM_PARSE_ERROR;
                continue;
            }
            options->window_scale = parse_scale(value);
            if (options->window_scale == 0) {
                if (error && error_size > 0) {
                    std::snprintf(error, static_cast<size_t>(error_size),
                                  "--scale takes a whole number from 1 to %d, not '%s'",
                                  static_cast<int>(PLATFORM_SCALE_MAX), value);
                }
                result = PLATFORM_PARSE_ERROR;
            }
        } else if (a[0] == '-') {
            set_error(error, error_size, "unknown option '%s'", a);
            result = PLATFORM_PARSE_ERROR;
        }
        // A word that is not an option is left alone: the game itself never reads its
        // command line, so whatever else a launcher passes changes nothing.
    }
    return result;
}
