// The files the program keeps for the player (the settings, the best scores, the recorded
// games): read without waiting, and written so that a reader (another game among them) only ever
// finds a whole file.
#pragma once

#include <cstdint>
#include <string>

// What reading a player's file found.
enum AppFileRead : int32_t {
    APP_FILE_READ = 0,     // `text` holds the file (all of it, or its first `limit` bytes)
    APP_FILE_MISSING = 1,  // there is no file: `text` is empty
    APP_FILE_BAD = 2,      // a file that is not a regular one (a folder, a FIFO) or cannot be read
    APP_FILE_TOO_LONG = 3, // longer than `limit`: `text` holds its first `limit` bytes
};

// Reads the file at `path` (UTF-8) through the host's file entries, which open only a regular
// file and never wait on a FIFO or a device.
AppFileRead app_read_player_file(const std::string& path, int64_t limit, std::string* text);

// The file a write of `path` replaces: `path`, or where the links it names lead (a file linked
// from a dotfiles folder stays a link, its target gets the text).
std::string app_player_file_target(const std::string& path);

// A file nobody may write (no write permission at all; on Windows the read-only attribute).
bool app_player_file_read_only(const std::string& path);

// Writes `text` into a new temporary file of this write's own beside `target` (made new, never
// opened over another's), with the target's permissions, and renames it over `target`: readers
// see the old text or the new, never a part. The folder is made when missing. False with the
// reason in `error`; the temporary file is then gone.
bool app_replace_player_file(const std::string& target, const std::string& text,
                             std::string* error);
