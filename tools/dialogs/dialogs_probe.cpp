// dialogs-probe: calls one requester of the runtime and prints its result, for the dialog tests.
//
// Usage: dialogs-probe colour
//        dialogs-probe font FACE POINT_SIZE FLAGS
//        dialogs-probe open|save TITLE DEFAULT_PATH PATTERN PATTERN_INDEX
//        dialogs-probe folder TITLE INITIAL_FOLDER
//        dialogs-probe printer
// An argument "@none" passes the none string. The result is printed as one line "result=...";
// the font's line is "result=CHOSEN face=NAME size=POINTS colour=VALUE".
#include "platform/platform.h"
#include "runtime/core/heap.h"
#include "runtime/core/strings.h"
#include "runtime/dialogs/dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* text_argument(const char* argument) {
    return std::strcmp(argument, "@none") == 0 ? nullptr : argument;
}

int usage() {
    std::fprintf(stderr, "usage: dialogs-probe colour|font|open|save|folder|printer ...\n");
    return 2;
}

void run(int argc, char** argv) {
    const char* kind = argv[1];
    char* mark = str_cursor();
    if (std::strcmp(kind, "colour") == 0) {
        std::printf("result=%d\n", request_colour());
    } else if (std::strcmp(kind, "font") == 0 && argc == 5) {
        int32_t chosen =
            request_font(text_argument(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
        std::printf("result=%d face=%s size=%d colour=%d\n", chosen, requested_font_name(),
                    requested_font_size(), requested_font_colour());
    } else if ((std::strcmp(kind, "open") == 0 || std::strcmp(kind, "save") == 0) && argc == 6) {
        auto request = std::strcmp(kind, "open") == 0 ? request_open_file : request_save_file;
        std::printf("result=%s\n", request(text_argument(argv[2]), text_argument(argv[3]),
                                           text_argument(argv[4]), std::atoi(argv[5])));
    } else if (std::strcmp(kind, "folder") == 0 && argc == 4) {
        std::printf("result=%s\n", request_folder(text_argument(argv[2]), text_argument(argv[3])));
    } else if (std::strcmp(kind, "printer") == 0) {
        std::printf("result=%d\n", request_printer());
    } else {
        std::exit(usage());
    }
    str_set_cursor(mark);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    // The SDL host shows the dialogs through the helper, the Windows host the system's own;
    // nothing else of either is used, so it is not started (the SDL host's signal handlers would
    // keep SIGTERM from ending the probe).
    if (!platform_select("sdl") && !platform_select("win32")) return 2;
    heap_create(4000);
    requesters_init();
    str_workspace_init();
    run(argc, argv);
    std::fflush(stdout);
    heap_destroy();
    return 0;
}
