// The headless host's script: lines of keys, focus changes and display losses by frame number.
#include "platform/headless/headless.h"

#include <cstring>
#include <string_view>

namespace {

struct KeyName {
    const char* name;
    uint8_t scan_code;
};

// A key without a name here can still be given by its number, so "up" and "200" mean the same.
constexpr KeyName key_names[] = {
    {"escape", 1}, {"space", 57}, {"up", 200}, {"left", 203}, {"right", 205}, {"down", 208},
};

// The largest int32_t, so the cast to the event's frame loses nothing.
constexpr int64_t MAX_FRAME = 2147483647;

bool is_blank(char c) {
    // The carriage return counts as a blank so that lines ending in CR LF parse like the others.
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits a line into words at blanks, after cutting any comment.
std::vector<std::string_view> words_of(std::string_view line) {
    size_t hash = line.find('#');
    // The cut falls even inside a word: "12 up#x" leaves "12" and "up".
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        // Blanks at the end of a line leave start equal to i, and no empty word is added.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A whole number within [0, limit]; false for anything else.
bool number_of(std::string_view word, int64_t limit, int64_t* value) {
    // Ten digits hold the largest limit and cannot overflow int64_t. Leading zeros count towards
    // the ten.
    if (word.empty() || word.size() > 10) return false;
    int64_t n = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > limit) return false;
    *value = n;
    return true;
}

bool scan_code_of(std::string_view word, uint8_t* code) {
    for (const KeyName& key : key_names) {
        if (word == key.name) {
            *code = key.scan_code;
            return true;
        }
    }
    int64_t n = 0;
    if (!number_of(word, 255, &n)) return false;
    *code = static_cast<uint8_t>(n);
    return true;
}

// Returns false in every case so that a caller can report and give up in one statement.
bool fail(std::string* error, int32_t line_number, const std::string& why) {
    if (error) {
        error->assign("line ");
        error->append(std::to_string(line_number));
        error->append(": ");
        error->append(why);
    }
    return false;
}

// Parses the words after the frame number into one event.
bool event_of(const std::vector<std::string_view>& words, HeadlessEvent* event, std::string* why) {
    // The caller has checked that there are at least two words.
    std::string_view first = words[1];
    // Stays -1 when the word is no event name; the line then holds keys or a lone '-'.
    int32_t kind = -1;
    if (first == "focus-lost") kind = HEADLESS_FOCUS_LOST;
    if (first == "focus-gained") kind = HEADLESS_FOCUS_GAINED;
    if (first == "display-lost") kind = HEADLESS_DISPLAY_LOST;
    if (first == "quit") kind = HEADLESS_QUIT;
    if (kind >= 0 || first == "-") {
        if (words.size() > 2) {
            *why = std::string(1, '\'').append(first).append("' stands alone");
            return false;
        }
        // For '-' the key list stays empty, which releases every key when the event is applied.
        event->kind = kind >= 0 ? kind : HEADLESS_KEYS;
        return true;
    }
    event->kind = HEADLESS_KEYS;
    for (size_t i = 1; i < words.size(); ++i) {
        uint8_t code = 0;
        if (!scan_code_of(words[i], &code)) {
            *why = std::string("unknown key '").append(words[i]).append("'");
            return false;
        }
        event->keys.push_back(code);
    }
    return true;
}

} // namespace

bool headless_parse_script(const char* text, size_t length, HeadlessScript* script,
                           std::string* error) {
    // Anything from an earlier parse is dropped. After a failure the events before the bad line
    // remain, so use the script only when the answer is true.
    script->events.clear();
    std::string_view rest(text ? text : "", text ? length : 0);
    int32_t line_number = 0;
    int64_t last_frame = 0;
    while (!rest.empty() || line_number == 0) {
        ++line_number;
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a newline takes all that is left and ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Looked for before the comment is cut, so a NUL inside a comment is refused as well.
        if (line.find('\0') != std::string_view::npos)
            return fail(error, line_number, "a NUL byte");
        std::vector<std::string_view> words = words_of(line);
        if (words.empty()) {
            if (rest.empty()) break;
            continue;
        }
        int64_t frame = 0;
        if (!number_of(words[0], MAX_FRAME, &frame))
            return fail(error, line_number, "a frame number 0..2147483647 comes first");
        // Equal numbers are allowed, so "5 focus-lost" may be followed by "5 up"; both take effect
        // at the same query, in file order.
        if (frame < last_frame) return fail(error, line_number, "frame numbers go backwards");
        if (words.size() < 2) return fail(error, line_number, "keys, '-' or an event follow");
        HeadlessEvent event{static_cast<int32_t>(frame), HEADLESS_KEYS, {}};
        std::string why;
        if (!event_of(words, &event, &why)) return fail(error, line_number, why);
        script->events.push_back(std::move(event));
        last_frame = frame;
    }
    return true;
}
