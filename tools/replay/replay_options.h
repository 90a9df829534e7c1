// The command line of vellanor-replay and the list of frames to dump.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FrameRange {
    int32_t first, last; // inclusive
};

struct ReplayOptions {
    std::string data_dir;    // empty: the working directory's own data folder
    std::string script_path; // this or verify_path is required
    std::string verify_path; // --verify FILE: play a recording and check it against its header
    int32_t stop_frame = 0;  // 0: run until the game exits, or REPLAY_IDLE_FRAMES after the
                             // script's last line
    std::string dump_dir;    // empty: no frames written
    bool dump_all = true;
    std::vector<FrameRange> dump_frames; // when !dump_all
};

// Parses "1,2,100-120" into ranges; false on anything else.
bool parse_frame_list(const std::string& text, std::vector<FrameRange>* ranges);
bool frame_listed(const std::vector<FrameRange>& ranges, int32_t frame);

// Parses argv; on a bad command line returns false with the reason in `error`.
bool parse_replay_options(int argc, char** argv, ReplayOptions* options, std::string* error);

// Reads the script, at most its bound of 4 MiB: a file that grows after it was looked at, or
// whose size the system does not say (/proc), is refused once the read passes the bound. False
// with the reason in `error`.
bool read_replay_script(const std::string& path, std::string* text, std::string* error);

// Without --frames, a run stops this many presents after the script's last line (10 minutes at
// 60 presents a second), so that a game left waiting for a key does not run for ever.
constexpr int32_t REPLAY_IDLE_FRAMES = 10 * 60 * 60;
// The present a run without --frames stops at: REPLAY_IDLE_FRAMES after `last_line_frame`.
int32_t replay_idle_stop(int32_t last_line_frame);

extern const char* const REPLAY_USAGE;
