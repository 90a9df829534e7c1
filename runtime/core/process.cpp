// The process entry, the runtime prologue, message boxes, sleeping and the shutdown sequence.
//
// The host has no structured fault frames: a fault ends the process through the system's
// default signal handling, which is all the entry's fault frame would do for this program.
#include "runtime/core/process.h"

#include "platform/platform.h"
#include "runtime/core/heap.h"
#include "runtime/core/strings.h"
#include "runtime/dialogs/dialogs.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/screen/screen.h"
#include "runtime/sound/sound.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The process's command line and the argument text inside it, kept for the whole run.
struct ProcessState {
    char* command_line;
    const char* argument_text;
};

ProcessState process = {nullptr, nullptr};

bool has_space(const char* s) {
    return std::strchr(s, ' ') != nullptr;
}

// Bytes process_command_line writes for argv, terminator included.
size_t command_line_size(int argc, char** argv) {
    size_t size = 1;
    for (int i = 0; i < argc; ++i) {
        size += std::strlen(argv[i]) + (i > 0 ? 1 : 0);
        if (i == 0 && has_space(argv[0])) size += 2;
    }
    return size;
}

// Appends `text` at `*at`, never writing past `end` - 1 (kept for the terminator).
void put_text(char** at, char* end, const char* text) {
    while (*text != 0 && *at < end - 1) *(*at)++ = *text++;
}

} // namespace

const char* process_argument_text(const char* command_line) {
    if (!command_line) return "";
    const char* p = command_line;
    if (*p == '"') {
        const char* closing = std::strchr(p + 1, '"');
        if (!closing) return command_line;
        p = closing + 1;
    } else {
        while (*p != 0 && *p != ' ') ++p;
    }
    while (*p == ' ') ++p;
    return p;
}

void process_command_line(int argc, char** argv, char* out, int32_t size) {
    if (size <= 0) return;
    char* at = out;
    char* end = out + size;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) put_text(&at, end, " ");
        bool quoted = i == 0 && has_space(argv[0]);
        if (quoted) put_text(&at, end, "\"");
        put_text(&at, end, argv[i]);
        if (quoted) put_text(&at, end, "\"");
    }
    *at = 0;
}

void process_entry(int argc, char** argv, ProcessBody body) {
    size_t size = command_line_size(argc, argv);
    process.command_line = static_cast<char*>(std::malloc(size));
    if (process.command_line) {
        process_command_line(argc, argv, process.command_line, static_cast<int32_t>(size));
        process.argument_text = process_argument_text(process.command_line);
    }
    const Platform* host = platform();
    if (!host->init()) {
        std::fprintf(stderr, "vellanor: the %s platform (%s) cannot start\n", host->name,
                     host->description);
        host->exit(0);
    }
    body();
    game_exit();
}

void runtime_prologue() {
    heap_create(4000);
    requesters_init();
    str_workspace_init();
}

int32_t message_box(const char* caption, int32_t flags, const char* text) {
    return platform()->message_box(caption, flags, text);
}

void sleep_ms(int32_t milliseconds) {
    platform()->sleep_ms(milliseconds);
}

void game_exit() {
    sounds_free_all();
    sprites_free_all();
    keyboard_release();
    heap_destroy();
    platform()->exit(0);
    std::_Exit(0); // every host's exit ends the process; this only tells the compiler so
}
