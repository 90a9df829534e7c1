// Calls every requester once and prints what it answered, one line each; a save's answer gets
// a file written to it. Run under Node.js (no page: all cancelled) and in the page.
#include "runtime/core/heap.h"
#include "runtime/dialogs/dialogs.h"

#include <cstdio>
#include <cstring>

namespace {

// The first line of a file, or "-" when it cannot be read.
void print_first_line(const char* label, const char* path) {
    char line[256] = "-";
    if (FILE* file = std::fopen(path, "rb")) {
        if (!std::fgets(line, sizeof line, file)) line[0] = 0;
        line[std::strcspn(line, "\n")] = 0;
        std::fclose(file);
    }
    std::printf("%s %s\n", label, line);
}

} // namespace

int main() {
    heap_create(4000);
    requesters_init();
    std::printf("colour %d\n", request_colour());
    const int32_t font = request_font("Georgia", 12, 0);
    std::printf("font %d %s %d\n", font, font ? requested_font_name() : "-",
                font ? requested_font_size() : 0);
    const char* opened = request_open_file("Open a level", "", "Text|*.txt", 1);
    std::printf("open '%s'\n", opened);
    if (opened[0]) print_first_line("opened", opened);
    const char* saved = request_save_file("Save the scores", "scores.txt", "Text|*.txt", 1);
    std::printf("save '%s'\n", saved);
    if (saved[0]) {
        if (FILE* file = std::fopen(saved, "wb")) {
            std::fputs("written by the game\n", file);
            std::fclose(file);
        }
    }
    std::printf("folder '%s'\n", request_folder("Folder", ""));
    std::printf("printer %d\n", request_printer());
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
