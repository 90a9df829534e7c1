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
    int32_t stop_frame = 0;  // 0: run until the game exits
    std::string dump_dir;    // empty: no frames written
    bool dump_all = true;
    std::vector<FrameRange> dump_frames; // when !dump_all
};

// Parses "1,2,100-120" into ranges; false on anything else.
bool parse_frame_list(const std::string& text, std::vector<FrameRange>* ranges);
bool frame_listed(const std::vector<FrameRange>& ranges, int32_t frame);

// Parses argv; on a bad command line returns false with the reason in `error`.
bool parse_replay_options(int argc, char** argv, ReplayOptions* options, std::string* error);

extern const char* const REPLAY_USAGE;
