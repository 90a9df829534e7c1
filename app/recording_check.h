// The proof of a recording: its script played on the headless host at full speed to its last
// frame, and the game's frames, score, level and state hash there held against its header.
#pragma once

#include <string>

// Exit codes of app_verify_recording.
constexpr int APP_VERIFY_MATCH = 0;
constexpr int APP_VERIFY_MISMATCH = 1;
constexpr int APP_VERIFY_NOT_A_RECORDING = 2;

// Plays the recording at `path` on the headless host (selected here; the game's data as the
// host already finds it) and ends the process: prints the frames, score, level and state on
// stdout, a `differs:` line for each that is not as the header says, then `verified` or `not
// verified`, and exits APP_VERIFY_MATCH or APP_VERIFY_MISMATCH; a file that is not a recording
// this program reads gets one line on stderr, `program: path: why`, and
// APP_VERIFY_NOT_A_RECORDING. `argv0` is the game's own argv[0].
[[noreturn]] void app_verify_recording(const std::string& path, const char* program, char* argv0);
