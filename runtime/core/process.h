// The process family of the command set: the entry, the runtime prologue, sleeping and the
// shutdown sequence every exit path ends in.
//
// The order a program keeps: process_entry calls the program's body; the body's first step is
// runtime_prologue; then the families are initialised (sprites_init, keyboard_init,
// sounds_init, screen_open); the body ends through game_exit, never by returning.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The program's body (the game's game_main), called once by process_entry; it never returns.
using ProcessBody = void (*)();

// The executable's entry: selects the platform (the first of the table unless one was chosen),
// initialises it and calls `body` once. Never returns: the body ends through game_exit, and a
// platform that cannot start is reported on stderr and ends the process with code 0. The
// command line is not used; process_argument_text finds the arguments in a whole command line.
[[noreturn]] void process_entry(int argc, char** argv, ProcessBody body);

// The argument text of a whole command line (a program path, then its arguments): what follows
// the program path and the spaces after it. A path in double quotes ends at the next quote; a
// quoted path without its closing quote gives the whole line; null gives "". The result points
// into `command_line`.
const char* process_argument_text(const char* command_line);
// The command line rebuilt from argv: argv[0] quoted when it holds a space, the rest joined by
// single spaces. Written into `out` (at most `size` bytes, always terminated; nothing when
// `size` is 0 or below).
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

// The first steps of the body, before any other operation: the private heap (4000 bytes to
// start, growing without limit), the requesters' file-name buffer and the string workspace.
void runtime_prologue();

// Suspends the thread for `milliseconds`; 0 or below waits no time, though a host may yield the
// processor. A virtual host (headless) advances its clock instead.
void sleep_ms(int32_t milliseconds);

// The shutdown sequence: every sound and sprite freed, the keyboard released, the private heap
// destroyed (with every string, array and table in it), then the process ends with code 0.
// Each step is safe when its family was never initialised or failed to. Never returns.
[[noreturn]] void game_exit();
