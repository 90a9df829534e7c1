// The executable's start-up around the game: the options, help and version, and the data folder.
#pragma once

#include <cstdio>
#include <string>

// Called by main before process_entry. Parses the options and makes them the ones in force,
// prints the usage (stdout) or the version and returns false with *exit_code 0 for --help and
// --version, prints the reason and the usage on stderr and returns false with *exit_code 2 for a
// bad command line. Otherwise finds the data folder (a warning on stderr naming the places
// looked when there is none; the game then runs on without its files) and returns true.
bool platform_start(int argc, char** argv, int* exit_code);

// The usage: the options, the keys and the places the data is looked for, in order.
std::string platform_usage_text();
void platform_print_usage(std::FILE* out);
