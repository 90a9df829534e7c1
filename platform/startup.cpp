// The start-up before the game: options in force, --help and --version, the data folder's root.
#include "platform/startup.h"

#include "platform/build_info.h"
#include "platform/data_folder.h"
#include "platform/options.h"
#include "platform/platform.h"

#include <string>
#include <vector>

namespace {

constexpr int EXIT_USAGE = 2;
constexpr int ERROR_SIZE = 200;

// The search and the usage text both take their list from here, so the help names the places in
// the order they are tried.
std::vector<std::string> data_places() {
    return platform_data_places(platform_executable_folder(),
                                platform_build_installed_data_from_bin,
                                platform_build_installed_data);
}

// For messages only: "." becomes "./data" and "/opt/game" becomes "/opt/game/data". The file root
// is set to the place itself, without the data part.
std::string data_folder_name(const std::string& place) {
    return place == "." ? std::string("./data") : place + "/data";
}

// The found place becomes the file root; the working folder stays the default root.
void find_data() {
    // Kept in a variable because the search answers with an index into this very list.
    std::vector<std::string> places = data_places();
    int32_t found = platform_find_data(places);
    // Index 0 counts as found but leaves the root alone; index 2 would make places[2] the root. A
    // negative index goes on to the warning.
    if (found > 0) platform_set_file_root(places[static_cast<size_t>(found)].c_str());
    if (found >= 0) return;
    std::fprintf(stderr, "vellanor: warning: no data folder found; looked in");
    for (size_t i = 0; i < places.size(); ++i) {
        // The first name follows "in" after a space and later ones follow a comma: "looked in
        // ./data, /opt/game/data".
        std::fprintf(stderr, "%s %s", i == 0 ? "" : ",", data_folder_name(places[i]).c_str());
    }
    std::fprintf(stderr, "\n");
}

} // namespace

void platform_print_usage(std::FILE* out) {
    // The text is a printf format whose one conversion, the %d under --scale, takes
    // PLATFORM_SCALE_MAX; a literal percent sign added here must be doubled.
    std::fprintf(out,
                 "Usage: vellanor [OPTION]...\n"
                 "Guide the bee through the hedge maze, pick every flower, keep away from the "
                 "ladies.\n"
                 "\n"
                 "Options:\n"
                 "  -w, --window       start in a window\n"
                 "  -f, --fullscreen   start in full screen (the default)\n"
                 "  -s, --scale N      make the window N times 640 x 480 (1 to %d; default: the\n"
                 "                     largest that fits the desktop)\n"
                 "      --nosound      play silently, without a sound device\n"
                 "  -h, --help         print this help and exit\n"
                 "  -V, --version      print the version and exit\n"
                 "\n"
                 "Keys:\n"
                 "  arrow keys         steer the bee\n"
                 "  space              start the game; end the game-over screen\n"
                 "  Escape             the credits, then quit (during play or after a game over)\n"
                 "  Alt+Enter          switch between full screen and a window\n"
                 "  A gamepad steers with its D-pad or left stick; A or Start is space, B or Back\n"
                 "  is Escape.\n"
                 "\n"
                 "The pictures and sounds are read from the first of these folders that exists:\n",
                 static_cast<int>(PLATFORM_SCALE_MAX));
    for (const std::string& place : data_places()) {
        std::fprintf(out, "  %s\n", data_folder_name(place).c_str());
    }
}

// The three early returns come before anything is put in force, so help, version and a bad command
// line neither configure the platform nor look for data.
bool platform_start(int argc, char** argv, int* exit_code) {
    PlatformOptions options;
    char error[ERROR_SIZE];
    // The error text is read only after PLATFORM_PARSE_ERROR, and the options only when none of
    // the three early returns was taken.
    int32_t parsed = platform_parse_options(argc, argv, &options, error, ERROR_SIZE);
    *exit_code = 0;
    if (parsed == PLATFORM_PARSE_HELP) {
        platform_print_usage(stdout);
        return false;
    }
    if (parsed == PLATFORM_PARSE_VERSION) {
        std::printf("vellanor %s\n", platform_build_version);
        return false;
    }
    if (parsed == PLATFORM_PARSE_ERROR) {
        std::fprintf(stderr, "vellanor: %s\n\n", error);
        platform_print_usage(stderr);
        *exit_code = EXIT_USAGE;
        return false;
    }
    platform_set_options(options);
    // Starting from the defaults gives a value to the settings that have no command-line option;
    // just the three below are replaced.
    PlatformSettings settings = platform_default_settings();
    settings.start_mode = options.start_mode;
    settings.window_scale = options.window_scale;
    settings.no_sound = options.no_sound;
    // The null second argument means no callback is given for settings changed later.
    platform()->configure(&settings, nullptr);
    // A failed search only warns, so start-up still succeeds.
    find_data();
    return true;
}
