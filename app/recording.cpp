// The recording's header: written as comment lines, read back line by line before the script.
#include "app/recording.h"

#include "app/player_files.h"
#include "app/recording_link.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

constexpr int32_t HEADER_LINES_MAX = 64; // a header is a few lines; more is not a recording
constexpr int64_t NUMBER_MAX = 2147483647;

bool whole_number(std::string_view text, int32_t* value) {
    // Ten digits at most keep the sum below within 64 bits: 9999999999 still fits and is then
    // refused by the NUMBER_MAX test. Leading zeros pass, but a sign does not, so no value read
    // here is negative.
    if (text.empty() || text.size() > 10) return false;
    int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > NUMBER_MAX) return false;
    *value = static_cast<int32_t>(n);
    return true;
}

// A header line "# name value": the name and the value with the blanks around them cut.
bool header_line(std::string_view line, std::string_view* name, std::string_view* value) {
    // A file saved with CRLF line ends leaves a carriage return on each line, which would
    // otherwise become part of the value and spoil numbers and the state.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() < 2 || line[0] != '#' || line[1] != ' ') return false;
    line.remove_prefix(2);
    const size_t space = line.find(' ');
    // The first blank ends the name and the rest is the value, so "# peer a b" gives "peer" and "a
    // b".
    if (space == std::string_view::npos || space == 0) return false;
    *name = line.substr(0, space);
    *value = line.substr(space + 1);
    return !value->empty();
}

// A printable single-line text of a sensible length.
bool plain_text(std::string_view value) {
    if (value.size() > 64) return false;
    for (char c : value) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and be
        // refused as control characters; with it UTF-8 text passes.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    return true;
}

// Returns the result code as well as setting the text, so that a caller can refuse in one return
// statement; `error` may be null.
int32_t damaged(std::string* error, const std::string& why) {
    if (error) *error = "a damaged recording: " + why;
    return APP_RECORDING_DAMAGED;
}

// The bits of the header lines found.
enum HeaderField : uint32_t {
    FIELD_PROGRAM = 1u << 0,
    FIELD_PEER = 1u << 1,
    FIELD_DATE = 1u << 2,
    FIELD_FRAMES = 1u << 3,
    FIELD_SCORE = 1u << 4,
    FIELD_LEVEL = 1u << 5,
    FIELD_STATE = 1u << 6,
    // Seven bits, 127. A new field needs its own bit, a wider mask here, and its name and loop
    // count in missing_field.
    FIELD_ALL = (1u << 7) - 1,
};

// One header line into the header; false when its value cannot be read. A name this version
// does not know is passed over: a later program may add lines without a new format version.
bool take_field(std::string_view name, std::string_view value, AppRecordingHeader* header,
                uint32_t* found) {
    // Stays 0 for an unknown name, so nothing is marked as found and the line still counts as
    // read. When a name comes twice, the later value replaces the earlier one.
    uint32_t field = 0;
    bool ok = true;
    if (name == "program") {
        field = FIELD_PROGRAM;
        ok = plain_text(value);
        header->program = value;
    } else if (name == "peer") {
        field = FIELD_PEER;
        ok = plain_text(value);
        header->peer = value;
    } else if (name == "date") {
        field = FIELD_DATE;
        ok = plain_text(value);
        header->date = value;
    } else if (name == "frames") {
        field = FIELD_FRAMES;
        // A recording has at least one present, while score and level may be 0.
        ok = whole_number(value, &header->frames) && header->frames > 0;
    } else if (name == "score") {
        field = FIELD_SCORE;
        ok = whole_number(value, &header->score);
    } else if (name == "level") {
        field = FIELD_LEVEL;
        ok = whole_number(value, &header->level);
    } else if (name == "state") {
        field = FIELD_STATE;
        ok = app_state_of_text(std::string(value), &header->state);
    }
    *found |= field;
    return ok;
}

// The names stand in the order of the HeaderField bits. With found at 0x77, bit 3 is the first one
// clear and the answer is "frames".
const char* missing_field(uint32_t found) {
    constexpr const char* names[] = {"program", "peer",  "date", "frames",
                                     "score",   "level", "state"};
    for (int32_t i = 0; i < 7; ++i) {
        if (!(found & (1u << i))) return names[i];
    }
    return "";
}

} // namespace

std::string app_state_text(uint64_t state) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(state));
    return text;
}

// Takes exactly what app_state_text writes: 16 digits, lower case only. `state` is left alone on
// false.
bool app_state_of_text(const std::string& text, uint64_t* state) {
    if (text.size() != 16) return false;
    uint64_t value = 0;
    for (char c : text) {
        int32_t digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) return false;
        // Each digit moves the earlier ones up four bits, so a final "1f" adds 1 * 16 + 15 = 31;
        // sixteen digits fill the 64 bits exactly.
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    *state = value;
    return true;
}

std::string app_format_recording_header(const AppRecordingHeader& h) {
    // Only fields of bounded length go through this buffer: at their longest the four lines take
    // 86 characters and the terminator. The free texts are appended as strings below.
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "# frames %d\n# score %d\n# level %d\n# state %s\n",
                  static_cast<int>(h.frames), static_cast<int>(h.score), static_cast<int>(h.level),
                  app_state_text(h.state).c_str());
    // The format line has to come first, because the parser looks for it nowhere else. Program,
    // peer and date must be non-empty, printable and at most 64 bytes to be read back.
    return std::string("# ") + APP_RECORDING_FORMAT + " " + std::to_string(h.version) +
           "\n# program " + h.program + "\n# peer " + h.peer + "\n# date " + h.date + "\n" +
           numbers;
}

// Checks the format line, then the version, then the header fields, and last the script. `header`
// and `script` are reset first but may be partly filled after a failure, so use them only on
// APP_RECORDING_OK.
int32_t app_parse_recording(const char* text, size_t length, AppRecordingHeader* header,
                            HeadlessScript* script, std::string* error) {
    *header = AppRecordingHeader{};
    script->events.clear();
    std::string_view rest(text ? text : "", text ? length : 0);
    const std::string_view first = rest.substr(0, rest.find('\n'));
    const std::string format = std::string("# ") + APP_RECORDING_FORMAT + " ";
    if (first.substr(0, format.size()) != format) {
        if (error) *error = "not a Vellanor recording";
        return APP_RECORDING_NOT;
    }
    std::string_view version = first.substr(format.size());
    if (!version.empty() && version.back() == '\r') version.remove_suffix(1);
    if (!whole_number(version, &header->version) || header->version < 1) {
        return damaged(error, "its format version is not a number");
    }
    // Tested before any field is read, so that a later format is reported as such and not as
    // damaged.
    if (header->version > APP_RECORDING_VERSION) {
        if (error) {
            *error = "a recording of format " + std::to_string(header->version) +
                     ", made by a later Vellanor than this one (which reads format " +
                     std::to_string(APP_RECORDING_VERSION) + ")";
        }
        return APP_RECORDING_LATER;
    }
    uint32_t found = 0;
    // Steps over the line and its newline. A last line without a newline would make the step one
    // too long, hence the min; the loop below does the same.
    rest.remove_prefix(std::min(rest.size(), first.size() + 1));
    for (int32_t lines = 0; !rest.empty() && rest[0] == '#'; ++lines) {
        // Comments that are passed over count too: 64 lines after the format line are accepted, a
        // 65th is not.
        if (lines >= HEADER_LINES_MAX) return damaged(error, "its header does not end");
        const std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        std::string_view name, value;
        if (!header_line(line, &name, &value)) continue; // a comment of its own
        if (!take_field(name, value, header, &found)) {
            return damaged(error, "its " + std::string(name) + " line cannot be read");
        }
    }
    if (found != FIELD_ALL) {
        return damaged(error, std::string("its header has no ") + missing_field(found) + " line");
    }
    std::string why;
    // The script parser gets the whole text, header included, since those lines are comments to
    // it.
    if (!headless_parse_script(text, length, script, &why)) return damaged(error, why);
    // An event on the last frame itself is allowed, as the closing quit stands there: "4711 quit"
    // with frames 4711. Comparing just the last event relies on the events being in frame order.
    if (!script->events.empty() && script->events.back().frame > header->frames) {
        return damaged(error, "its script goes on past its frames");
    }
    return APP_RECORDING_OK;
}

int32_t app_read_recording_text(const std::string& path, std::string* text, std::string* error) {
    text->clear();
    // Asked first, so that a link is never looked up as a file name.
    if (app_is_recording_link(path)) {
        std::string why;
        if (app_recording_of_link(path, APP_RECORDING_MAX, text, &why)) return APP_RECORDING_OK;
        if (error) *error = why;
        return APP_RECORDING_NOT;
    }
    switch (app_read_player_file(path, APP_RECORDING_MAX, text)) {
    case APP_FILE_MISSING:
        if (error) *error = "no such file";
        return APP_RECORDING_NOT;
    case APP_FILE_BAD:
        if (error) *error = "not a regular file that can be read";
        return APP_RECORDING_NOT;
    case APP_FILE_TOO_LONG:
        text->clear();
        // The size in this text is APP_RECORDING_MAX written out; change the two together.
        if (error) *error = "longer than 4 MiB, so not a recording";
        return APP_RECORDING_NOT;
    // Every other result counts as success, so a new failure code of app_read_player_file needs a
    // case of its own above.
    default:
        return APP_RECORDING_OK;
    }
}

int32_t app_read_recording(const std::string& path, AppRecordingHeader* header,
                           HeadlessScript* script, std::string* error) {
    std::string text;
    const int32_t read = app_read_recording_text(path, &text, error);
    if (read != APP_RECORDING_OK) return read;
    return app_parse_recording(text.data(), text.size(), header, script, error);
}
