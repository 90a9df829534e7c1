// The settings file's text: read line by line into the settings, written whole, or merged with
// changed settings line by line; and which settings a change writes.
#include "app/settings_file.h"

#include "platform/key_codes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr int32_t PLACE_LIMIT = 1000000; // a window place beyond this on any desktop is damage
constexpr int32_t SIZE_LIMIT = 65536;    // nor a window's side beyond this
// Monitors are numbered from 0, so the highest accepted is 63, which read_monitor's message spells
// out.
constexpr int32_t MONITOR_LIMIT = 64;

// Changes only A to Z, whatever the locale, so bytes of UTF-8 text pass unchanged.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // Past this line there is a character that is no blank, so the search from the end finds one
    // too.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> list;
    size_t at = 0;
    while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
        const size_t end = text.find_first_of(" \t", at);
        list.push_back(text.substr(at, end - at));
        // At the last word `end` is npos; the next search from there finds nothing and ends the
        // loop.
        at = end;
    }
    return list;
}

// A whole number min..max, in decimal with an optional '-'; false for anything else.
bool read_number(const std::string& text, int32_t min, int32_t max, int32_t* value) {
    // A lone "-" is not taken as a sign, so it reaches the digit check and fails there.
    size_t at = text.size() > 1 && text[0] == '-' ? 1 : 0;
    // Nine digits at most, 999999999, so neither the sum nor its negative can overflow an int32_t.
    // Leading zeros count among the nine.
    if (at == text.size() || text.size() - at > 9) return false;
    int32_t n = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        n = n * 10 + (text[at] - '0');
    }
    if (text[0] == '-') n = -n;
    // `value` is written only after this check, so a refused number leaves the caller's setting
    // alone.
    if (n < min || n > max) return false;
    *value = n;
    return true;
}

// One of two words (any case): true for `yes`, false for `no`; false when it is neither.
bool read_choice(const std::string& text, const char* yes, const char* no, bool* value) {
    // `yes` and `no` must be given in small letters, as the word is lowered before it is compared.
    const std::string word = lower(text);
    if (word != yes && word != no) return false;
    *value = word == yes;
    return true;
}

// --- key names: the browser's codes of the shared key table, "KeyW" also as plain "W" ---

std::string short_key_name(const char* code) {
    for (const char* prefix : {"Key", "Digit"}) {
        const size_t length = std::strlen(prefix);
        // Only a single character may follow the prefix: "KeyW" gives "W" and "Digit1" gives "1",
        // while a longer code keeps its full name.
        if (std::strncmp(code, prefix, length) == 0 && std::strlen(code) == length + 1) {
            // Points into `code` itself, so the short name lasts as long as the key table's text.
            return code + length;
        }
    }
    return code;
}

// The scan code of a key name (any case); 0 when no key has it.
uint8_t key_by_name(const std::string& name) {
    const std::string wanted = lower(name);
    const KeyCode* keys = key_codes();
    for (int32_t i = 0; i < key_code_count(); ++i) {
        const char* code = keys[i].browser_code;
        // A key may have no browser code; it then has no name in the file either.
        if (!code) continue;
        // Both spellings are accepted, so "KeyW", "W" and "w" name the same key.
        if (lower(code) == wanted || lower(short_key_name(code)) == wanted) return keys[i].dik;
    }
    return 0;
}

// The reverse of key_by_name: it gives the short form of the first entry with this scan code, or
// "none" when there is no name for it.
std::string key_name(uint8_t dik) {
    const KeyCode* keys = key_codes();
    for (int32_t i = 0; i < key_code_count(); ++i) {
        if (keys[i].dik == dik && keys[i].browser_code) return short_key_name(keys[i].browser_code);
    }
    return "none";
}

// --- the settings, one reader and one writer each; a reader answers why it refused, or null ---

const char* read_display(const std::string& value, PlatformSettings* s) {
    const std::string word = lower(value);
    if (word == "fullscreen")
        s->start_mode = PLATFORM_START_FULLSCREEN;
    else if (word == "window")
        s->start_mode = PLATFORM_START_WINDOW;
    else if (word == "default")
        s->start_mode = PLATFORM_START_DEFAULT;
    else
        return "display is fullscreen, window or default";
    return nullptr;
}

std::string write_display(const PlatformSettings& s) {
    if (s.start_mode == PLATFORM_START_FULLSCREEN) return "fullscreen";
    // Any other mode is written as "default".
    return s.start_mode == PLATFORM_START_WINDOW ? "window" : "default";
}

const char* read_scale(const std::string& value, PlatformSettings* s) {
    if (read_number(value, 0, PLATFORM_SCALE_MAX, &s->window_scale)) return nullptr;
    // Static, because the pointer returned must still be good after this function ends; the text
    // is built once, at the first refusal.
    static const std::string why =
        "scale is a whole number from 0 to " + std::to_string(PLATFORM_SCALE_MAX);
    return why.c_str();
}

std::string write_scale(const PlatformSettings& s) {
    return std::to_string(s.window_scale);
}

const char* read_place(const std::string& value, PlatformSettings* s) {
    const std::vector<std::string> xy = words(value);
    if (xy.size() == 1 && lower(xy[0]) == "centred") {
        // Both coordinates carry the mark for no place, and write_place turns either one back into
        // "centred".
        s->window_x = s->window_y = PLATFORM_NO_PLACE;
        return nullptr;
    }
    // Read into locals first, so a bad second number does not leave a new X beside the old Y.
    int32_t x = 0, y = 0;
    if (xy.size() != 2 || !read_number(xy[0], -PLACE_LIMIT, PLACE_LIMIT, &x) ||
        !read_number(xy[1], -PLACE_LIMIT, PLACE_LIMIT, &y)) {
        return "place is two whole numbers X Y, or centred";
    }
    s->window_x = x;
    s->window_y = y;
    return nullptr;
}

std::string write_place(const PlatformSettings& s) {
    if (s.window_x == PLATFORM_NO_PLACE || s.window_y == PLATFORM_NO_PLACE) return "centred";
    return std::to_string(s.window_x) + " " + std::to_string(s.window_y);
}

const char* read_size(const std::string& value, PlatformSettings* s) {
    const std::vector<std::string> wh = words(value);
    if (wh.size() == 1 && lower(wh[0]) == "scale") {
        // A side of 0 means that no size is set and the window follows the scale; write_size gives
        // "scale" for it.
        s->window_width = s->window_height = 0;
        return nullptr;
    }
    int32_t w = 0, h = 0;
    // A side starts at 1, since 0 is taken as the mark for no size.
    if (wh.size() != 2 || !read_number(wh[0], 1, SIZE_LIMIT, &w) ||
        !read_number(wh[1], 1, SIZE_LIMIT, &h)) {
        return "size is two whole numbers WIDTH HEIGHT, or scale";
    }
    s->window_width = w;
    s->window_height = h;
    return nullptr;
}

std::string write_size(const PlatformSettings& s) {
    if (s.window_width <= 0 || s.window_height <= 0) return "scale";
    return std::to_string(s.window_width) + " " + std::to_string(s.window_height);
}

const char* read_monitor(const std::string& value, PlatformSettings* s) {
    if (lower(value) == "first") {
        // -1 stands for "first", and write_monitor writes any negative number so. The file cannot
        // give a negative number itself, as the range below starts at 0.
        s->window_display = -1;
        return nullptr;
    }
    if (read_number(value, 0, MONITOR_LIMIT - 1, &s->window_display)) return nullptr;
    return "monitor is a whole number from 0 to 63, or first";
}

std::string write_monitor(const PlatformSettings& s) {
    return s.window_display < 0 ? "first" : std::to_string(s.window_display);
}

const char* read_picture(const std::string& value, PlatformSettings* s) {
    // The field is true for "integer", the first of the two words; write_picture must keep the
    // same sense.
    if (read_choice(value, "integer", "fill", &s->integer_scale)) return nullptr;
    return "picture is fill or integer";
}

std::string write_picture(const PlatformSettings& s) {
    return s.integer_scale ? "integer" : "fill";
}

const char* read_sound(const std::string& value, PlatformSettings* s) {
    // The field says that there is no sound, so "off" is the word that makes it true.
    if (read_choice(value, "off", "on", &s->no_sound)) return nullptr;
    return "sound is on or off";
}

std::string write_sound(const PlatformSettings& s) {
    return s.no_sound ? "off" : "on";
}

const char* read_muted(const std::string& value, PlatformSettings* s) {
    if (read_choice(value, "yes", "no", &s->muted)) return nullptr;
    return "muted is yes or no";
}

std::string write_muted(const PlatformSettings& s) {
    return s.muted ? "yes" : "no";
}

const char* read_volume(const std::string& value, PlatformSettings* s) {
    if (read_number(value, 0, PLATFORM_VOLUME_MAX, &s->volume)) return nullptr;
    // Kept static for the same reason as read_scale's: the caller gets only a pointer to it.
    static const std::string why =
        "volume is a whole number from 0 to " + std::to_string(PLATFORM_VOLUME_MAX);
    return why.c_str();
}

std::string write_volume(const PlatformSettings& s) {
    return std::to_string(s.volume);
}

const char* read_host_keys(const std::string& value, PlatformSettings* s) {
    // The file calls this setting host_keys, while the field it sets is extra_keys.
    if (read_choice(value, "on", "off", &s->extra_keys)) return nullptr;
    return "host_keys is on or off";
}

std::string write_host_keys(const PlatformSettings& s) {
    return s.extra_keys ? "on" : "off";
}

const char* read_record(const std::string& value, PlatformSettings* s) {
    if (read_choice(value, "on", "off", &s->record)) return nullptr;
    return "record is on or off";
}

std::string write_record(const PlatformSettings& s) {
    return s.record ? "on" : "off";
}

// The file names the four keys as players write them, up, left, down, right (W A S D); each
// file position's place in the settings' arrow_keys (up, left, right, down).
constexpr int32_t ARROWS_IN_FILE_ORDER[PLATFORM_ARROW_COUNT] = {0, 1, 3, 2};

// Collects the four keys in a local array and copies them over only when all are good. For "W A S
// D", S is the third name and goes to index 3 (down), and D is the fourth and goes to index 2
// (right).
const char* read_arrows(const std::string& value, PlatformSettings* s) {
    static char why[64]; // the reason naming the key, read before the next line is
    const std::vector<std::string> names = words(value);
    uint8_t keys[PLATFORM_ARROW_COUNT] = {};
    // A single "none" clears all four, as `keys` is still all zeros.
    if (names.size() == 1 && lower(names[0]) == "none") {
        std::memcpy(s->arrow_keys, keys, sizeof keys);
        return nullptr;
    }
    if (names.size() != PLATFORM_ARROW_COUNT) return "arrows is four key names, or none";
    for (size_t i = 0; i < names.size(); ++i) {
        const uint8_t key = lower(names[i]) == "none" ? 0 : key_by_name(names[i]);
        // key_by_name answers 0 for an unknown name, and 0 is also what "none" stores, so the word
        // itself has to tell them apart.
        if (key == 0 && lower(names[i]) != "none") return "arrows names a key there is not";
        // One key for two directions would steer both at once.
        for (size_t j = 0; key != 0 && j < i; ++j) {
            // Only the places filled so far are compared. A "none" skips this loop, so it may
            // stand for several directions.
            if (keys[ARROWS_IN_FILE_ORDER[j]] != key) continue;
            std::snprintf(why, sizeof why, "arrows names %s twice", key_name(key).c_str());
            return why;
        }
        keys[ARROWS_IN_FILE_ORDER[i]] = key;
    }
    std::memcpy(s->arrow_keys, keys, sizeof keys);
    return nullptr;
}

// Writes the keys in the file's order, up, left, down, right, so that read_arrows gets the same
// array back.
std::string write_arrows(const PlatformSettings& s) {
    std::string text;
    bool any = false;
    for (const int32_t place : ARROWS_IN_FILE_ORDER) {
        const uint8_t key = s.arrow_keys[place];
        if (!text.empty()) text += ' ';
        // A direction without a key still needs its word, or the names after it would move to
        // other directions.
        text += key ? key_name(key) : std::string("none");
        any = any || key != 0;
    }
    // Four times "none" is shortened to one, which read_arrows takes as well.
    return any ? text : "none";
}

// One setting: its name in the file and the pair that turns its text into fields and back. `read`
// answers null or a reason that lives on after the call. `write` must give text that `read`
// accepts, and the same text for the same setting, because app_merge_settings compares settings by
// it.
struct SettingField {
    const char* name;
    const char* (*read)(const std::string& value, PlatformSettings* settings);
    std::string (*write)(const PlatformSettings& settings);
};

// The order here is the order of a newly written file, and an index into it is what read_line
// answers. Names must be in small letters, as read_line lowers the file's name before comparing. A
// new setting needs its entry here and its line in app_settings_to_save.
constexpr SettingField FIELDS[] = {
    {"display", read_display, write_display}, {"scale", read_scale, write_scale},
    {"place", read_place, write_place},       {"size", read_size, write_size},
    {"monitor", read_monitor, write_monitor}, {"picture", read_picture, write_picture},
    {"sound", read_sound, write_sound},       {"muted", read_muted, write_muted},
    {"volume", read_volume, write_volume},    {"host_keys", read_host_keys, write_host_keys},
    {"arrows", read_arrows, write_arrows},    {"record", read_record, write_record},
};

// --- the text, line by line ---

// Counts a refused line (0: the file as a whole), keeping the first reason.
void note(AppSettingsProblems* problems, int32_t line_number, const std::string& why) {
    // Counts every refusal but returns after the first, so the first reason stays.
    if (problems->bad_lines++ > 0) return;
    problems->first = line_number > 0 ? "line " + std::to_string(line_number) + ": " + why : why;
}

bool is_text(const std::string& line) {
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        // Control characters other than the tab are refused; bytes from 0x80 up pass, so UTF-8
        // text is accepted.
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return false;
    }
    return true;
}

// Outside the indexes of FIELDS, which start at 0; also the mark in app_merge_settings for a
// setting that no line sets.
constexpr int32_t NO_FIELD = -1;

// Notes the problem and answers NO_FIELD, so that read_line can refuse a line in one return.
int32_t refuse(AppSettingsProblems* problems, int32_t line_number, const std::string& why) {
    note(problems, line_number, why);
    return NO_FIELD;
}

// One line without its end; a refused line is noted and changes nothing. Answers the index in
// FIELDS of the setting the line set, NO_FIELD when it set none.
int32_t read_line(std::string line, int32_t number, PlatformSettings* settings,
                  AppSettingsProblems* problems) {
    // Comes before all else, so even a comment over the limit is counted as a bad line.
    if (line.size() > APP_SETTINGS_LINE_MAX) return refuse(problems, number, "too long");
    // The '\r' goes before trimming, which takes off only spaces and tabs and would stop at it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = trimmed(line);
    // A comment takes a whole line here. A '#' behind a value is part of that value, so "sound =
    // on # loud" is refused.
    if (line.empty() || line[0] == '#' || line[0] == ';') return NO_FIELD;
    if (!is_text(line)) return refuse(problems, number, "not text");
    // Splits at the first '='; a later one belongs to the value.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return refuse(problems, number, "no '=' in it");
    const std::string name = lower(trimmed(line.substr(0, equals)));
    const std::string value = trimmed(line.substr(equals + 1));
    for (size_t i = 0; i < std::size(FIELDS); ++i) {
        if (name != FIELDS[i].name) continue;
        // The reader works on a copy, so whatever it changed before refusing is dropped with it.
        PlatformSettings changed = *settings;
        const char* why = FIELDS[i].read(value, &changed);
        if (why) return refuse(problems, number, why);
        *settings = changed;
        return static_cast<int32_t>(i);
    }
    // At most 40 bytes of the unknown name are shown, which keeps the message short.
    return refuse(problems, number, "no setting is called '" + name.substr(0, 40) + "'");
}

// The text's lines without their '\n' (a '\r' before it stays); a text ending in '\n' ends in
// an empty line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    // What follows the last '\n' is kept even when empty, so there is always at least one line.
    // "a\nb\n" gives "a", "b" and "".
    lines.push_back(text.substr(start));
    return lines;
}

std::string joined_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        // No '\n' after the last line, so joining what split_lines gave restores the text exactly,
        // with or without a line end at its close.
        if (i + 1 < lines.size()) text += '\n';
    }
    return text;
}

} // namespace

AppSettingsProblems app_parse_settings(const char* text, size_t length,
                                       PlatformSettings* settings) {
    AppSettingsProblems problems{0, ""};
    size_t start = 0;
    int32_t number = 1;
    // Lines are read in order into the same settings, so when a setting stands twice the later
    // good line wins. Settings that no line names keep the values the caller put in.
    while (start < length) {
        const char* end = static_cast<const char*>(std::memchr(text + start, '\n', length - start));
        // The last line may have no '\n'; it then runs to the end of the text.
        const size_t stop = end ? static_cast<size_t>(end - text) : length;
        // A line longer than the limit is refused without being copied whole.
        const size_t keep = std::min(stop - start, APP_SETTINGS_LINE_MAX + 1);
        read_line(std::string(text + start, keep), number, settings, &problems);
        // Steps over the '\n'; after a last line without one, `start` is past `length` and the
        // loop ends.
        start = stop + 1;
        ++number;
    }
    return problems;
}

// Changes as little of the player's text as it can. It reads the file to learn what each setting
// is now and which line sets it, rewrites only the lines whose value differs, and adds the
// settings that have no line at the end. Comments, unknown names and bad lines stay as they are.
// With "# mine" and "place = 10 20" in the file and a window now at 30 40, the second line becomes
// "place = 30 40" and the comment stays.
std::string app_merge_settings(const std::string& text, const PlatformSettings& settings) {
    if (text.empty()) return app_format_settings(settings);
    std::vector<std::string> lines = split_lines(text);
    // The line each setting takes its value from: the last one that sets it.
    int32_t from_line[std::size(FIELDS)];
    std::fill(std::begin(from_line), std::end(from_line), NO_FIELD);
    // Starts from the defaults, so a setting the file does not name compares as its default and is
    // added only when it differs from that.
    PlatformSettings read = platform_default_settings();
    // Filled because read_line needs it, but not reported: the bad lines simply stay in the text.
    AppSettingsProblems problems{0, ""};
    for (size_t i = 0; i < lines.size(); ++i) {
        // A line longer than the limit is refused without being copied whole.
        const std::string line = lines[i].substr(0, APP_SETTINGS_LINE_MAX + 1);
        const int32_t field = read_line(line, static_cast<int32_t>(i) + 1, &read, &problems);
        // A later line overwrites an earlier one's index, as its value does in `read`. Changing
        // the earlier line would have no effect at the next start.
        if (field != NO_FIELD) from_line[field] = static_cast<int32_t>(i);
    }
    // The first line decides which line ends the added lines get.
    const bool crlf = !lines[0].empty() && lines[0].back() == '\r';
    std::string added;
    for (size_t f = 0; f < std::size(FIELDS); ++f) {
        const std::string value = FIELDS[f].write(settings);
        // Compares the written forms, not the file's spelling, so "sound = ON" is left alone while
        // the sound stays on.
        if (FIELDS[f].write(read) == value) continue;
        const std::string line = std::string(FIELDS[f].name) + " = " + value;
        if (from_line[f] == NO_FIELD) {
            // Gathered apart from `lines`, so the indexes in from_line stay true while the loop
            // runs.
            added += line + (crlf ? "\r\n" : "\n");
            continue;
        }
        std::string& old = lines[static_cast<size_t>(from_line[f])];
        // A rewritten line keeps its own '\r', or its absence, even in a file with mixed line
        // ends.
        old = line + (!old.empty() && old.back() == '\r' ? "\r" : "");
    }
    std::string merged = joined_lines(lines);
    // With nothing to add, the text is given back without touching its end, even if its last line
    // has no '\n'.
    if (added.empty()) return merged;
    if (merged.back() == '\r') merged += '\n'; // the last line's end was cut after its '\r'
    // A last line without an end would otherwise run together with the first added one.
    if (merged.back() != '\n') merged += crlf ? "\r\n" : "\n";
    return merged + added;
}

std::string app_format_settings(const PlatformSettings& settings) {
    std::string text = "# Vellanor's settings: written when one changes in the game, read at start."
                       "\n# An option on the command line wins over its setting for that run.\n";
    // Writes every setting, those at their defaults too, so a new file shows the player all the
    // names there are.
    for (const SettingField& field : FIELDS) {
        text += std::string(field.name) + " = " + field.write(settings) + "\n";
    }
    return text;
}

// Only what changed between the start and the report is taken over; the rest keeps its saved
// value. If the saved scale is 2 and an option started the game with 3, a report of 3 saves 2
// again, while a report of 4 saves 4. An option for one run thus does not get into the file.
PlatformSettings app_settings_to_save(const PlatformSettings& saved,
                                      const PlatformSettings& started,
                                      const PlatformSettings& reported) {
    PlatformSettings out = saved;
    // Generic, as the fields differ in type; `to` already holds the saved value, so an unchanged
    // field needs nothing done.
    auto take_if_changed = [](auto& to, const auto& was, const auto& now) {
        if (was != now) to = now;
    };
    take_if_changed(out.start_mode, started.start_mode, reported.start_mode);
    take_if_changed(out.window_scale, started.window_scale, reported.window_scale);
    take_if_changed(out.window_x, started.window_x, reported.window_x);
    take_if_changed(out.window_y, started.window_y, reported.window_y);
    take_if_changed(out.window_width, started.window_width, reported.window_width);
    take_if_changed(out.window_height, started.window_height, reported.window_height);
    take_if_changed(out.window_display, started.window_display, reported.window_display);
    take_if_changed(out.integer_scale, started.integer_scale, reported.integer_scale);
    take_if_changed(out.no_sound, started.no_sound, reported.no_sound);
    take_if_changed(out.muted, started.muted, reported.muted);
    take_if_changed(out.volume, started.volume, reported.volume);
    take_if_changed(out.extra_keys, started.extra_keys, reported.extra_keys);
    take_if_changed(out.record, started.record, reported.record);
    // An array can be neither compared by value nor assigned with the operators the lambda uses,
    // so it is done by bytes. The four keys are taken together: a change to one brings all four
    // from the report.
    if (std::memcmp(started.arrow_keys, reported.arrow_keys, sizeof reported.arrow_keys) != 0) {
        std::memcpy(out.arrow_keys, reported.arrow_keys, sizeof out.arrow_keys);
    }
    return out;
}
