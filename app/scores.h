// The table of the best games, kept in scores.ini beside the settings.
//
// One game a line, `game = SCORE LEVEL DATE FRAMES RECORDING`, best first; '#' or ';' starts a
// comment. RECORDING is the file name of the game's recording in the replays folder ('-' for a
// game that was not recorded). A line that cannot be read is passed over; the others count.
#pragma once

#include "app/settings_file.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t APP_SCORES_KEPT = 10;

struct AppScore {
    int32_t score;
    int32_t level;
    std::string date; // UTC, 2027-01-03T21:45:12Z
    int32_t frames;
    std::string recording;
};

// Reads a table's text: the games of its good lines, best first, at most APP_SCORES_KEPT.
AppSettingsProblems app_parse_scores(const char* text, size_t length, std::vector<AppScore>* table);

// The table as the file's text, readable by app_parse_scores.
std::string app_format_scores(const std::vector<AppScore>& table);

// Puts `entry` in its place (after the games of the same score, which came first); answers its
// place from 0, or -1 when it is not among the APP_SCORES_KEPT best.
int32_t app_scores_insert(std::vector<AppScore>* table, const AppScore& entry);

// PROGRAM_FOLDER/scores.ini beside the settings; empty when the host keeps no settings.
std::string app_scores_path();

// Reads the file as the settings file is read (a missing file is an empty table).
AppSettingsProblems app_read_scores_file(const std::string& path, std::vector<AppScore>* table);

// Puts `entry` into the table the file holds just then and writes it by a temporary file and a
// rename, when the entry is among the best. Answers its place as app_scores_insert; -1 with
// the reason in `error` when the file could not be written (`error` empty: not among the best).
int32_t app_add_score(const std::string& path, const AppScore& entry, std::string* error);

// The table as `vellanor --scores` prints it.
std::string app_scores_text(const std::vector<AppScore>& table);
