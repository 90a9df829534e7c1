// The process entry, the runtime prologue, sleeping and the shutdown sequence.
// A fault ends the process through the system's default signal handling.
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

constexpr int32_t COMMAND_LINE_SIZE = 32768; // the longest command line Windows takes

bool has_space(const char* s) {
    return std::strchr(s, ' ') != nullptr;
}

// Appends `text` at `*at`, never writing past `end` - 1 (kept for the terminator).
void put_text(char** at, char* end, const char* text) {
    while (*text != 0 && *at < end - 1) *(*at)++ = *text++;
}

} // namespace

// Only spaces end an unquoted path and only spaces are skipped after it, so "C:\a b\g.exe" -x 1
// with the quotes gives -x 1.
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
    // With no arguments, p rests on the terminator, so the result is an empty string and not null.
    return p;
}

void process_command_line(int argc, char** argv, char* out, int32_t size) {
    // Even an empty result needs one byte for its terminator.
    if (size <= 0) return;
    char* at = out;
    char* end = out + size;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) put_text(&at, end, " ");
        // process_argument_text ends an unquoted path at its first space: without the quotes,
        // C:\My Games\g.exe -x would give Games\g.exe -x as the arguments.
        bool quoted = i == 0 && has_space(argv[0]);
        if (quoted) put_text(&at, end, "\"");
        put_text(&at, end, argv[i]);
        if (quoted) put_text(&at, end, "\"");
    }
    *at = 0;
}

const char* process_arguments(int argc, char** argv) {
    const char* line = platform()->command_line();
    if (line) return process_argument_text(line);
    // Static because the returned pointer points into it; a later call on such a host overwrites
    // the text.
    static char rebuilt[COMMAND_LINE_SIZE];
    process_command_line(argc, argv, rebuilt, COMMAND_LINE_SIZE);
    return process_argument_text(rebuilt);
}

std::vector<std::string> process_argument_words(const char* text) {
    std::vector<std::string> words;
    bool in_word = false, quoted = false;
    for (const char* p = text ? text : ""; *p != 0; ++p) {
        if (*p == '"') {
            // A quote falls through to the word start below, so a pair with nothing inside still
            // makes an empty word, and x"y z"w becomes the single word xy zw.
            quoted = !quoted;
        } else if (!quoted && (*p == ' ' || *p == '\t')) {
            in_word = false;
            continue;
        }
        if (!in_word) words.emplace_back();
        in_word = true;
        if (*p != '"') words.back() += *p;
    }
    return words;
}

std::vector<char*> process_option_words(int argc, char** argv, std::vector<std::string>* storage) {
    // Using argv directly keeps an argument that contains spaces whole, which the rebuilt line
    // would split.
    if (!platform()->command_line()) return std::vector<char*>(argv, argv + argc);
    *storage = process_argument_words(process_arguments(argc, argv));
    std::vector<char*> words;
    if (argc > 0) words.push_back(argv[0]);
    // The pointers are taken once the vector is complete, since growing it could move the strings.
    // They stay valid only while storage is alive and unchanged.
    for (std::string& word : *storage) words.push_back(word.data());
    return words;
}

void process_entry(int, char**, ProcessBody body) {
    const Platform* host = platform();
    if (!host->init()) {
        std::fprintf(stderr, "vellanor: the %s platform (%s) cannot start\n", host->name,
                     host->description);
        host->exit(0);
    }
    body();
    // Reached only if the body returns, so that the process still shuts down in order.
    game_exit();
}

void runtime_prologue() {
    // The heap comes first because the two calls after it allocate their buffers from it.
    heap_create(4000);
    requesters_init();
    str_workspace_init();
}

void sleep_ms(int32_t milliseconds) {
    platform()->sleep_ms(milliseconds);
}

void game_exit() {
    sounds_free_all();
    sprites_free_all();
    keyboard_release();
    // This invalidates the string workspace and the file-name buffer, so no string operation or
    // file requester may follow.
    heap_destroy();
    platform()->exit(0);
    std::_Exit(0); // every host's exit ends the process; this only tells the compiler so
}
