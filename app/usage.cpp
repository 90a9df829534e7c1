// The usage texts: the terminal's, and the message box's of Windows.
#include "app/usage.h"

#include "platform/platform.h"

#include <cstdio>

namespace {

// Builds the program's help texts as strings and hands them back; nothing is printed or shown
// here. The fixed wording sits in constants, and the two that name the largest scale are printf
// formats, filled from PLATFORM_SCALE_MAX before anything else is joined on. The caller's paths
// and folders are then appended as plain text, so a percent sign in them is never read as a
// conversion. The functions change no shared state and can be called in any order.
constexpr char OPTIONS_AND_KEYS[] =
    "Usage: vellanor [OPTION]...\n"
    "Guide the bee through the hedge maze, pick every flower, keep away from the ladies.\n"
    "\n"
    "Options:\n"
    "  -w, --window       start in a window\n"
    "  -f, --fullscreen   start in full screen (the default)\n"
    "  -s, --scale N      start in a window N times 640 x 480 (1 to %d; also -sN and\n"
    "                     --scale=N); without it the window is the largest that fits\n"
    "      --integer      show the picture at whole multiples only, black around it\n"
    "                     (the default fills the screen, scaled smoothly)\n"
    "      --nosound      play silently, without a sound device\n"
    "      --record FILE  write the next game's recording to FILE as well\n"
    "      --no-record    keep no recordings of this run's games\n"
    "      --play FILE    play a recording in the game (P pauses, F four times as fast,\n"
    "                     Escape leaves); your keys do not reach the game. FILE may be\n"
    "                     a share link instead (PAGE#play=...)\n"
    "      --link FILE [PAGE]  print the recording's share link on PAGE (default\n"
    "                     index.html, the page beside the game's web build) and exit\n"
    "      --scores       print the table of the ten best games and exit\n"
    "      --scores --verify  print it and play each game's recording again to prove it\n"
    "                     (exit 1 when one does not come to its score)\n"
    "      --verify-recording FILE  prove one recording (a file or a link) the same\n"
    "                     way and exit (0: it does, 1: it does not, 2: not a recording)\n"
    "  -h, --help         print this help and exit\n"
    "  -V, --version      print the version and exit\n"
    "\n"
    "Keys:\n"
    "  arrow keys         steer the bee\n"
    "  space              start the game; end the game-over screen\n"
    "  Escape             the credits, then quit (during play or after a game over)\n"
    "  Alt+Enter          switch between full screen and a window\n"
    "  M                  mute or unmute\n"
    "  - and =            turn the volume down and up\n"
    "  P or Pause         pause and go on\n"
    "  Tab                show the ten best games over the picture, and hide them\n"
    "  F12                save a screenshot (PNG) in $XDG_PICTURES_DIR or ~/Pictures\n"
    "                     (on Windows the Pictures folder)\n"
    "  A gamepad steers with its D-pad or left stick; A or Start is space, B or Back\n"
    "  is Escape.\n"
    "\n";

// The message box's: no columns (its font is proportional), lines short enough not to wrap in
// Windows' box, few enough for a 640 x 480 screen, and no terminal words.
constexpr char BOX_HEAD[] = "Usage: vellanor.exe [option]...\n";

// A printf format with a single %d, the largest scale. A literal percent sign here must be written
// twice, and a further conversion needs its own argument in box_options().
constexpr char BOX_OPTIONS[] = "Options\n"
                               "    -w, --window or -f, --fullscreen (default)\n"
                               "    -s N, --scale N: a window N x 640 x 480 (1-%d)\n"
                               "    --integer: whole multiples;  --nosound: silent\n"
                               "    --record FILE, --play FILE or LINK: a game\n"
                               "    --link FILE: print a recording's share link\n"
                               "    --scores, --scores --verify: the best ten\n"
                               "    -h, --help or -V, --version: this, the version\n";

// Kept apart from the options because the bad-option box leaves the keys out. It is appended as it
// stands, never formatted, so a percent sign here would stay single.
constexpr char BOX_KEYS[] = "Keys\n"
                            "    Arrow keys: steer the bee\n"
                            "    Space: start;  Escape: the credits, the end\n"
                            "    Alt+Enter: full screen or a window\n"
                            "    M: mute;  - and =: the volume\n"
                            "    P or Pause: pause;  F12: a screenshot\n"
                            "    A gamepad steers too; A or Start is Space,\n"
                            "    B or Back is Escape.\n";

// Fills the scale limit into BOX_OPTIONS for both message boxes, so the two list the same options.
// The result ends in a newline, which the callers count on for their spacing.
std::string box_options() {
    // sizeof counts the whole array with its closing null, which works only while BOX_OPTIONS is
    // an array and not a pointer. The number replaces the two characters of %d; even the longest
    // 32-bit int, -2147483648, has 11 and adds 9, within the 16 spare.
    char text[sizeof BOX_OPTIONS + 16];
    // The cast gives %d the int it expects, whatever type the constant has.
    std::snprintf(text, sizeof text, BOX_OPTIONS, static_cast<int>(PLATFORM_SCALE_MAX));
    return text;
}

} // namespace

std::string app_usage_box_text(const std::string& settings_path,
                               const std::vector<std::string>& data_folders) {
    // The first piece is made a std::string because two character arrays cannot be joined with +.
    std::string text = std::string(BOX_HEAD) + "\n" + box_options() + "\n" + BOX_KEYS + "\n";
    text += "Settings are kept in\n    ";
    // An empty path means there is no settings folder, and the box says so instead of leaving a
    // blank line.
    text += settings_path.empty() ? "(no folder for them here)" : settings_path;
    text += "\n    arrows = W A S D there adds steering keys\n"
            "    (in the order up, left, down, right)\n"
            "\n"
            "Pictures and sounds come from the first of\n";
    // The order is kept, since the heading promises the first that has them; an empty list leaves
    // the heading with nothing below it.
    for (const std::string& folder : data_folders) text += "    " + folder + "\n";
    return text;
}

// `why` is joined on unformatted, between the program's name and a blank line, and should bring no
// newline of its own.
std::string app_usage_box_bad_option(const std::string& why) {
    return "vellanor: " + why + "\n\n" + box_options() +
           "\nvellanor.exe --help also shows the keys.\n";
}

std::string app_usage_text(const std::string& settings_path, const std::string& replays_folder,
                           const std::vector<std::string>& data_folders) {
    // Sized as in box_options(): the text, its null and room for the digits.
    char head[sizeof OPTIONS_AND_KEYS + 16];
    std::snprintf(head, sizeof head, OPTIONS_AND_KEYS, static_cast<int>(PLATFORM_SCALE_MAX));
    std::string text = head;
    text += "Settings (display, scale, window place, picture, sound, muted, volume, host_keys,\n"
            "arrows, record) last from one start to the next in\n  ";
    text += settings_path.empty() ? "(none on this system)" : settings_path;
    text += "\nwritten when you change one in the game; an option above wins for that run, and\n"
            "host_keys = off turns the keys M, -, =, P, Tab and F12 off, and arrows = W A S D\n"
            "adds four keys that steer, in the order up, left, down, right.\n"
            "\n"
            "Every game is recorded, from the start of the program to the game's end, in\n  ";
    text += replays_folder.empty() ? "(nowhere on this system)" : replays_folder;
    // The 50 is typed into the text, unlike the scale limit, so it has to be changed by hand if
    // the number kept changes.
    text += "\nthe last 50 and those of the best ten (scores.ini beside the settings) are kept;\n"
            "record = off in the settings, or --no-record, keeps none.\n"
            "\n"
            "The pictures and sounds are read from the first of these folders that holds them:\n";
    for (const std::string& folder : data_folders) text += "  " + folder + "\n";
    return text;
}
