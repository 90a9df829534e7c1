// The option parser, and the options put over the settings.
#include "app/options.h"

#include <cstdio>
#include <cstring>

namespace {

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

bool starts_with(const char* argument, const char* prefix) {
    return std::strncmp(argument, prefix, std::strlen(prefix)) == 0;
}

// The scale's text in any of its spellings (--scale N, --scale=N, -s N, -sN), taking the next
// argument when it is separate; null when the option is last on the line.
const char* scale_text(int argc, const char* const* argv, int* i) {
    const char* a = argv[*i];
    if (starts_with(a, "--scale=")) return a + 8;
    if (starts_with(a, "-s") && a[2] != 0) return a + 2;
    if (*i + 1 < argc) return argv[++*i];
    return nullptr;
}

bool is_scale(const char* a) {
    return is(a, "--scale", nullptr) || starts_with(a, "--scale=") ||
           (starts_with(a, "-s") && !starts_with(a, "--"));
}

// Reads the scale; false (with the reason) when it is missing or not 1..PLATFORM_SCALE_MAX.
bool take_scale(int argc, const char* const* argv, int* i, AppOptions* options, char* error,
                int32_t error_size) {
    const char* name = argv[*i];
    const char* value = scale_text(argc, argv, i);
    if (!value) {
        set_error(error, error_size, "%s needs a number", name);
        return false;
    }
    options->window_scale = parse_scale(value);
    options->given |= APP_GIVEN_SCALE;
    if (options->window_scale != 0) return true;
    if (error && error_size > 0) {
        std::snprintf(error, static_cast<size_t>(error_size),
                      "--scale takes a whole number from 1 to %d, not '%s'",
                      static_cast<int>(PLATFORM_SCALE_MAX), value);
    }
    return false;
}

constexpr const char* FILE_OPTIONS[] = {"--record", "--play", "--verify-recording", "--link"};

// The file option `a` spells (--record FILE, --record=FILE); null when it is none of them.
const char* file_option_of(const char* a) {
    for (const char* name : FILE_OPTIONS) {
        const size_t length = std::strlen(name);
        if (std::strncmp(a, name, length) == 0 && (a[length] == 0 || a[length] == '=')) return name;
    }
    return nullptr;
}

bool is_file_option(const char* a) {
    return file_option_of(a) != nullptr;
}

// --record FILE, --play FILE, --verify-recording FILE or --link FILE [PAGE], taking the next
// argument when it is separate (and the page after --link's file when one follows that is not
// an option); false (with the reason) when the file is missing.
bool take_file(int argc, const char* const* argv, int* i, AppOptions* options, char* error,
               int32_t error_size) {
    const char* a = argv[*i];
    const char* name = file_option_of(a);
    const char* file = nullptr;
    if (a[std::strlen(name)] == '=') {
        file = a + std::strlen(name) + 1;
    } else if (*i + 1 < argc) {
        file = argv[++*i];
    }
    if (!file || !*file) {
        const bool takes_links = name == FILE_OPTIONS[1] || name == FILE_OPTIONS[2];
        set_error(error, error_size, takes_links ? "%s needs a file or a link" : "%s needs a file",
                  name);
        return false;
    }
    if (name == FILE_OPTIONS[3]) {
        options->link_path = file;
        if (*i + 1 < argc && argv[*i + 1][0] != '-' && argv[*i + 1][0] != 0) {
            options->link_page = argv[++*i];
        }
        return true;
    }
    const char** field = name == FILE_OPTIONS[0]   ? &options->record_path
                         : name == FILE_OPTIONS[1] ? &options->play_path
                                                   : &options->verify_path;
    *field = file;
    return true;
}

void set_mode(AppOptions* options, int32_t mode) {
    options->start_mode = mode;
    options->given |= APP_GIVEN_START_MODE;
}

} // namespace

int32_t app_parse_options(int argc, const char* const* argv, AppOptions* options, char* error,
                          int32_t error_size) {
    *options = {PLATFORM_START_DEFAULT, 0, false, false, 0};
    set_error(error, error_size, "%s", "");
    int32_t result = APP_PARSE_RUN;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (is(a, "--help", "-h")) return APP_PARSE_HELP;
        if (is(a, "--version", "-V")) {
            result = APP_PARSE_VERSION;
        } else if (result == APP_PARSE_ERROR) {
            continue; // keep looking for --help or --version; the first error stays reported
        } else if (is(a, "--window", "-w")) {
            set_mode(options, PLATFORM_START_WINDOW);
        } else if (is(a, "--fullscreen", "-f")) {
            set_mode(options, PLATFORM_START_FULLSCREEN);
        } else if (is(a, "--nosound", nullptr)) {
            options->no_sound = true;
            options->given |= APP_GIVEN_NO_SOUND;
        } else if (is(a, "--integer", nullptr)) {
            options->integer_scale = true;
            options->given |= APP_GIVEN_INTEGER;
        } else if (is(a, "--no-record", nullptr)) {
            options->no_record = true;
        } else if (is(a, "--scores", nullptr)) {
            options->scores = true;
        } else if (is(a, "--verify", nullptr)) {
            options->verify = true;
        } else if (is_file_option(a)) {
            if (!take_file(argc, argv, &i, options, error, error_size)) result = APP_PARSE_ERROR;
        } else if (is_scale(a)) {
            if (!take_scale(argc, argv, &i, options, error, error_size)) result = APP_PARSE_ERROR;
        } else if (a[0] == '-') {
            set_error(error, error_size, "unknown option '%s'", a);
            result = APP_PARSE_ERROR;
        }
        // A word that is not an option is left alone: the game itself never reads its
        // command line, so whatever else a launcher passes changes nothing.
    }
    if (result == APP_PARSE_RUN && options->verify && !options->scores) {
        set_error(error, error_size, "%s", "--verify goes with --scores");
        result = APP_PARSE_ERROR;
    }
    if (result == APP_PARSE_RUN && options->play_path && options->record_path) {
        set_error(error, error_size, "%s", "--play plays a recording: it records nothing");
        result = APP_PARSE_ERROR;
    }
    // A scale is a window's size: it starts in a window unless full screen was asked for too.
    if ((options->given & APP_GIVEN_SCALE) && !(options->given & APP_GIVEN_START_MODE)) {
        set_mode(options, PLATFORM_START_WINDOW);
    }
    return result;
}

void app_apply_options(const AppOptions& options, PlatformSettings* settings) {
    if (options.given & APP_GIVEN_START_MODE) settings->start_mode = options.start_mode;
    if (options.given & APP_GIVEN_SCALE) { // a size asked for wins over the one kept
        settings->window_scale = options.window_scale;
        settings->window_width = settings->window_height = 0;
    }
    if (options.given & APP_GIVEN_INTEGER) settings->integer_scale = options.integer_scale;
    if (options.given & APP_GIVEN_NO_SOUND) settings->no_sound = options.no_sound;
}
