// The recorder between the runtime and the host: it hands the game what the host reports
// (keys, focus, display losses, the window closing) and writes it down as a replay script by
// present number; at the end of each game the script so far, with a header that says what the
// game came to, is the game's recording. And the player of a recording, which hands the game
// the recording's input instead of the player's.
#pragma once

#include <cstdint>
#include <string>

struct AppRecorderOptions {
    std::string replays_folder; // where every game is kept; empty: nowhere
    std::string scores_path;    // the best-scores table; empty: none
    std::string record_path;    // --record FILE: the next game goes there too; empty: none
    std::string program;        // the program's version
    std::string peer;           // the host's name
    bool table_key;             // Tab shows the table over the picture (the host's keys are on)
};

// The recordings kept in the replays folder besides those in the table.
constexpr int32_t APP_RECORDINGS_KEPT = 50;

// Puts the recorder between the runtime and the platform in use (platform_use).
void app_recorder_start(const AppRecorderOptions& options);

// Puts the player of the recording at `path` in front of the platform: the game plays the
// recording at its own speed; P pauses, F runs it four times as fast, Escape leaves. With
// `host_pauses` the host's own pause (its keys on) holds the game, and the player leaves P to it.
// False with one line in `error` when it is not a recording this program plays.
bool app_player_start(const std::string& path, const std::string& program, bool host_pauses,
                      std::string* error);

// A recording's file name for a game ended at `date` (2027-01-03T21:45:12Z):
// 20270103-214512.replay, with a letter b..z after the seconds for a later name of that second.
std::string app_recording_name(const std::string& date, int32_t attempt);

// Removes the recordings (*.replay) of `folder` that are neither among the `kept` newest by
// name nor named in the best-scores table at `scores_path`.
void app_prune_recordings(const std::string& folder, const std::string& scores_path, int32_t kept);
