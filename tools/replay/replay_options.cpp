// The command line of vellanor-replay: options and the dump list.
#include "tools/replay/replay_options.h"

#include "platform/utf8_path.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

// Checks the replay tool's command line and reads its script, giving a reason in words when either
// is refused. parse_replay_options takes name and value pairs, passes numbers and frame lists to
// the strict parsers, and then checks which options go together. read_replay_script is called
// later and applies the size bound again while reading. frame_listed and replay_idle_stop serve
// the run itself: which presents to dump, and where to stop.
const char* const REPLAY_USAGE =
    "usage: vellanor-replay --data DIR --script FILE [--frames N] [--dump DIR]"
    " [--dump-frames LIST]\n"
    "       vellanor-replay --data DIR --verify RECORDING\n";

namespace {

// A whole number 1..2^31-1.
bool positive_number(const std::string& text, int32_t* value) {
    // Ten digits are enough for INT32_MAX and keep n far from overflowing 64 bits, so 2147483648
    // is computed exactly and then refused by the range test.
    if (text.empty() || text.size() > 10) return false;
    int64_t n = 0;
    for (char c : text) {
        // Signs and spaces are refused too.
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > INT32_MAX) return false;
    *value = static_cast<int32_t>(n);
    return true;
}

// A script is a few lines a second of play: a few MiB hold hours of it.
constexpr int64_t SCRIPT_MAX_BYTES = int64_t{4} * 1024 * 1024;

// The script names a regular file of at most SCRIPT_MAX_BYTES: a device, a pipe or a folder
// could block the read or never end it. A file that cannot be looked at is left to the read,
// which says it cannot read it.
bool script_file_acceptable(const std::string& path, std::string* error) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return true;
    if (!S_ISREG(info.st_mode)) {
        *error = "--script " + path + ": not a regular file";
        return false;
    }
    if (static_cast<int64_t>(info.st_size) > SCRIPT_MAX_BYTES) {
        *error = "--script " + path + ": larger than 4 MiB";
        return false;
    }
    return true;
}

} // namespace

bool read_replay_script(const std::string& path, std::string* text, std::string* error) {
    std::FILE* file = utf8_fopen(path, "rb");
    if (!file) {
        *error = "cannot read " + path;
        return false;
    }
    text->clear();
    char buffer[4096];
    size_t n;
    // A script of exactly 4 MiB gets one more read, which finds the end, and is accepted. A longer
    // one stops the loop at most one buffer past the bound.
    while (static_cast<int64_t>(text->size()) <= SCRIPT_MAX_BYTES &&
           (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text->append(buffer, n);
    }
    // fread returns 0 both at the end and on an error; the stream must be asked before it is
    // closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        *error = "cannot read " + path;
        return false;
    }
    if (static_cast<int64_t>(text->size()) > SCRIPT_MAX_BYTES) {
        *error = "--script " + path + ": larger than 4 MiB";
        return false;
    }
    return true;
}

int32_t replay_idle_stop(int32_t last_line_frame) {
    // Compared by subtraction because the sum itself could overflow. A last line at frame 100
    // stops at 36100.
    if (last_line_frame > INT32_MAX - REPLAY_IDLE_FRAMES) return INT32_MAX;
    return last_line_frame + REPLAY_IDLE_FRAMES;
}

// Clears ranges first; after a failure it may still hold the items before the bad one.
bool parse_frame_list(const std::string& text, std::vector<FrameRange>* ranges) {
    ranges->clear();
    size_t start = 0;
    // With <= an empty text or a trailing comma still yields one empty item, which positive_number
    // refuses. After the last item start is size + 1, which ends the loop.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string item = text.substr(start, comma - start);
        size_t dash = item.find('-');
        FrameRange range{};
        if (dash == std::string::npos) {
            if (!positive_number(item, &range.first)) return false;
            range.last = range.first;
        } else {
            // "100-120" splits at its first dash into 100 and 120. "5-" and "-5" fail on an empty
            // half, "1-2-3" on the dash left in the second.
            if (!positive_number(item.substr(0, dash), &range.first)) return false;
            if (!positive_number(item.substr(dash + 1), &range.last)) return false;
            if (range.last < range.first) return false;
        }
        ranges->push_back(range);
        start = comma + 1;
    }
    return !ranges->empty();
}

// Tries the ranges one by one, so they may overlap or come in any order.
bool frame_listed(const std::vector<FrameRange>& ranges, int32_t frame) {
    for (const FrameRange& range : ranges) {
        if (frame >= range.first && frame <= range.last) return true;
    }
    return false;
}

bool parse_replay_options(int argc, char** argv, ReplayOptions* options, std::string* error) {
    bool list_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        // Every option takes a value, so a last argument on its own is refused before its name is
        // looked at.
        if (i + 1 >= argc) {
            *error = name + " needs a value";
            return false;
        }
        std::string value = argv[++i];
        if (name == "--data") {
            options->data_dir = value;
        } else if (name == "--script") {
            options->script_path = value;
        } else if (name == "--verify") {
            options->verify_path = value;
        } else if (name == "--frames") {
            if (!positive_number(value, &options->stop_frame)) {
                *error = "--frames takes a whole number of at least 1";
                return false;
            }
        } else if (name == "--dump") {
            options->dump_dir = value;
        } else if (name == "--dump-frames") {
            if (!parse_frame_list(value, &options->dump_frames)) {
                *error = "--dump-frames takes a list like 1,2,100-120";
                return false;
            }
            // Without a list dump_all stays true, and --dump writes every frame.
            options->dump_all = false;
            list_given = true;
        } else {
            *error = "unknown option " + name;
            return false;
        }
    }
    if (!options->verify_path.empty()) {
        // stop_frame is 0 only if --frames was not given, since positive_number refuses 0.
        if (options->script_path.empty() && options->stop_frame == 0) return true;
        *error = "--verify plays the recording alone: no --script or --frames with it";
        return false;
    }
    if (options->script_path.empty()) {
        *error = "--script FILE is required";
        return false;
    }
    if (!script_file_acceptable(options->script_path, error)) return false;
    // on_present writes no frames without a folder, so the list would have no effect.
    if (list_given && options->dump_dir.empty()) {
        *error = "--dump-frames needs --dump DIR";
        return false;
    }
    return true;
}
