// Process start-up, the runtime prologue, arrays, message boxes, sleeping and the shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t ARRAY_KIND_INT32 = 5;
constexpr int32_t ARRAY_KIND_RECORD = 7;

// The program's body (the game's game_main), called once by process_entry; it never returns.
using ProcessBody = void (*)();

// The executable's entry: selects the platform (the first of the table unless one was chosen),
// initialises it and calls `body` once. Never returns: the body ends through game_exit. The
// command line is not used; process_argument_text finds the arguments in a whole command line.
[[noreturn]] void process_entry(int argc, char** argv, ProcessBody body);

// The argument text of a command line: what follows the program name and the spaces after it.
const char* process_argument_text(const char* command_line);
// The command line rebuilt from argv: argv[0] quoted when it holds a space, the rest joined by
// single spaces. Written into `out` (at most `size` bytes, always terminated).
void process_command_line(int argc, char** argv, char* out, int32_t size);

// The argument text of the process: of the host's own command line (Platform::command_line),
// or of the one rebuilt from argv on a host that has none.
const char* process_arguments(int argc, char** argv);
// The words of an argument text, split at spaces and tabs; a pair of double quotes keeps the
// spaces and tabs between them in one word and is dropped.
std::vector<std::string> process_argument_words(const char* text);
// The program's options as argv-like words: argv itself on a host without a command line of its
// own; otherwise argv[0] and the words of process_arguments, kept in `storage`.
std::vector<char*> process_option_words(int argc, char** argv, std::vector<std::string>* storage);

// The first steps of game_main: the private heap (4000 bytes to start), the requesters'
// buffer and the string workspace.
void runtime_prologue();

void* array_alloc(int32_t element_size, int32_t upper_bound, int32_t kind);
void* array_alloc_dims(int32_t element_size, int32_t* bounds, int32_t dimension_count,
                       int32_t kind);

int32_t message_box(const char* caption, int32_t flags, const char* text);
void sleep_ms(int32_t milliseconds);

// The shutdown sequence: sounds, sprites, keyboard released, private heap destroyed, exit 0.
[[noreturn]] void game_exit();
