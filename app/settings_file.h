// The settings file: what the player chose for the host, kept from one start to the next.
//
// A small text file, one `name = value` a line, '#' or ';' starting a comment:
//   display = fullscreen | window | default    scale = 0..16 (0: the largest that fits)
//   place = X Y | centred                      picture = fill | integer
//   size = WIDTH HEIGHT | scale (the window's)   monitor = 0.. | first (the window's display)
//   sound = on | off                           muted = yes | no
//   volume = 0..10                             host_keys = on | off
//   arrows = none | UP LEFT DOWN RIGHT (key names: W A S D, ArrowUp, Numpad8, ...)
//   record = on | off                          (games kept in the replays folder)
// A line that cannot be read leaves its setting as it was; the others still count.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The longest line read, and the most of a file that is read; a longer line is a bad line.
constexpr size_t APP_SETTINGS_LINE_MAX = 1024;
constexpr int64_t APP_SETTINGS_FILE_MAX = 64 * 1024;

// What reading a settings text found: the lines it could not use, and the first of them.
struct AppSettingsProblems {
    int32_t bad_lines;
    std::string first; // "line N: why"; empty when every line was good
};

// Reads `length` bytes of settings text into `settings`, over the values it already holds.
AppSettingsProblems app_parse_settings(const char* text, size_t length, PlatformSettings* settings);

// The settings as the file's text, every setting on its line, readable by app_parse_settings.
std::string app_format_settings(const PlatformSettings& settings);

// `text` changed to give `settings`: the line a setting takes its value from (its last good
// one) is rewritten where the value differs, a setting without one gets a line at the end, and
// every other line (comments, settings this program does not know, bad lines) stays as it is.
// An empty text becomes app_format_settings(settings).
std::string app_merge_settings(const std::string& text, const PlatformSettings& settings);

// The settings file's path for this host: PROGRAM_FOLDER/settings.ini, empty when the host keeps
// no settings.
std::string app_settings_path();

// Reads the file at `path` into `settings`. A missing file changes nothing and is no problem; a
// file that is not a regular one (a folder, a FIFO), or cannot be read, counts as one bad line;
// only the first APP_SETTINGS_FILE_MAX bytes are read (the rest is a bad line).
AppSettingsProblems app_read_settings_file(const std::string& path, PlatformSettings* settings);

// Writes the settings into the file at `path`, merged into what it holds just then
// (app_merge_settings), by a temporary file of this write's own beside it (made new, never
// opened over another's) that is renamed over it: a reader finds the old file or the new one,
// never an empty or a spliced one. A link at `path` stays and the file it leads to is written;
// a read-only file is left alone; the folder is made when missing; nothing is written when the
// text would not change. False with the reason in `error`.
bool app_write_settings_file(const std::string& path, const PlatformSettings& settings,
                             std::string* error);

// The same write for a change the player made in the game, from `before` to `after`: only the
// settings that differ between them are written (app_settings_to_save over what the file holds
// just then), so that a change another game wrote meanwhile to another setting is kept.
bool app_write_settings_change(const std::string& path, const PlatformSettings& before,
                               const PlatformSettings& after, std::string* error);

// The settings to write when a host reports `reported`: each setting the player changed in the
// game since `started` (the settings the run started with, the command line's over the file's)
// as reported, every other as `saved` (the file's own), so that a command-line value is never
// written back unless the player changes it.
PlatformSettings app_settings_to_save(const PlatformSettings& saved,
                                      const PlatformSettings& started,
                                      const PlatformSettings& reported);
