// The program's start-up around the game: the options, the settings file, help and version, and
// the data folder.
#pragma once

// Called by main before process_entry. Parses the options; prints the usage or the version and
// returns false with *exit_code 0 for --help and --version, prints the reason and the usage on
// stderr and returns false with *exit_code 2 for a bad command line. Otherwise reads the settings
// file (one warning on stderr for what it could not use), puts the options over it, hands the
// settings to the host (which reports the player's changes, then written to the file), finds the
// data folder (warnings on stderr name what was skipped, or the places looked when there is
// none; the game then runs on without its files) and returns true.
bool app_start(int argc, char** argv, int* exit_code);
