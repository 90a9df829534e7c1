// The settings file: its text read line by line into the settings, written whole, and kept.
#include "app/settings_file.h"

#include "platform/key_codes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int32_t PLACE_LIMIT = 1000000; // a window place beyond this on any desktop is damage
constexpr int32_t FOLDER_SIZE = 4096;
constexpr const char* PROGRAM = "vellanor";
constexpr const char* FILE_NAME = "settings.ini";

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> list;
    size_t at = 0;
    while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
        const size_t end = text.find_first_of(" \t", at);
        list.push_back(text.substr(at, end - at));
        at = end;
    }
    return list;
}

// A whole number min..max, in decimal with an optional '-'; false for anything else.
bool read_number(const std::string& text, int32_t min, int32_t max, int32_t* value) {
    size_t at = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (at == text.size() || text.size() - at > 9) return false;
    int32_t n = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        n = n * 10 + (text[at] - '0');
    }
    if (text[0] == '-') n = -n;
    if (n < min || n > max) return false;
    *value = n;
    return true;
}

// One of two words (any case): true for `yes`, false for `no`; false when it is neither.
bool read_choice(const std::string& text, const char* yes, const char* no, bool* value) {
    const std::string word = lower(text);
    if (word != yes && word != no) return false;
    *value = word == yes;
    return true;
}

// --- key names: the browser's codes of the shared key table, "KeyW" also as plain "W" ---

std::string short_key_name(const char* code) {
    for (const char* prefix : {"Key", "Digit"}) {
        const size_t length = std::strlen(prefix);
        if (std::strncmp(code, prefix, length) == 0 && std::strlen(code) == length + 1) {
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
        if (!code) continue;
        if (lower(code) == wanted || lower(short_key_name(code)) == wanted) return keys[i].dik;
    }
    return 0;
}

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
    return s.start_mode == PLATFORM_START_WINDOW ? "window" : "default";
}

const char* read_scale(const std::string& value, PlatformSettings* s) {
    if (read_number(value, 0, PLATFORM_SCALE_MAX, &s->window_scale)) return nullptr;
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
        s->window_x = s->window_y = PLATFORM_NO_PLACE;
        return nullptr;
    }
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

const char* read_picture(const std::string& value, PlatformSettings* s) {
    if (read_choice(value, "integer", "fill", &s->integer_scale)) return nullptr;
    return "picture is fill or integer";
}

std::string write_picture(const PlatformSettings& s) {
    return s.integer_scale ? "integer" : "fill";
}

const char* read_sound(const std::string& value, PlatformSettings* s) {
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
    static const std::string why =
        "volume is a whole number from 0 to " + std::to_string(PLATFORM_VOLUME_MAX);
    return why.c_str();
}

std::string write_volume(const PlatformSettings& s) {
    return std::to_string(s.volume);
}

const char* read_host_keys(const std::string& value, PlatformSettings* s) {
    if (read_choice(value, "on", "off", &s->extra_keys)) return nullptr;
    return "host_keys is on or off";
}

std::string write_host_keys(const PlatformSettings& s) {
    return s.extra_keys ? "on" : "off";
}

const char* read_arrows(const std::string& value, PlatformSettings* s) {
    const std::vector<std::string> names = words(value);
    uint8_t keys[PLATFORM_ARROW_COUNT] = {};
    if (names.size() == 1 && lower(names[0]) == "none") {
        std::memcpy(s->arrow_keys, keys, sizeof keys);
        return nullptr;
    }
    if (names.size() != PLATFORM_ARROW_COUNT) return "arrows is four key names, or none";
    for (size_t i = 0; i < names.size(); ++i) {
        keys[i] = lower(names[i]) == "none" ? 0 : key_by_name(names[i]);
        if (keys[i] == 0 && lower(names[i]) != "none") return "arrows names a key there is not";
    }
    std::memcpy(s->arrow_keys, keys, sizeof keys);
    return nullptr;
}

std::string write_arrows(const PlatformSettings& s) {
    std::string text;
    bool any = false;
    for (uint8_t key : s.arrow_keys) {
        if (!text.empty()) text += ' ';
        text += key ? key_name(key) : std::string("none");
        any = any || key != 0;
    }
    return any ? text : "none";
}

struct SettingField {
    const char* name;
    const char* (*read)(const std::string& value, PlatformSettings* settings);
    std::string (*write)(const PlatformSettings& settings);
};

constexpr SettingField FIELDS[] = {
    {"display", read_display, write_display}, {"scale", read_scale, write_scale},
    {"place", read_place, write_place},       {"picture", read_picture, write_picture},
    {"sound", read_sound, write_sound},       {"muted", read_muted, write_muted},
    {"volume", read_volume, write_volume},    {"host_keys", read_host_keys, write_host_keys},
    {"arrows", read_arrows, write_arrows},
};

// --- the text, line by line ---

// Counts a refused line (0: the file as a whole), keeping the first reason.
void note(AppSettingsProblems* problems, int32_t line_number, const std::string& why) {
    if (problems->bad_lines++ > 0) return;
    problems->first = line_number > 0 ? "line " + std::to_string(line_number) + ": " + why : why;
}

bool is_text(const std::string& line) {
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return false;
    }
    return true;
}

// One line without its end; a refused line is noted and changes nothing.
void read_line(std::string line, int32_t number, PlatformSettings* settings,
               AppSettingsProblems* problems) {
    if (line.size() > APP_SETTINGS_LINE_MAX) return note(problems, number, "too long");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = trimmed(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') return;
    if (!is_text(line)) return note(problems, number, "not text");
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return note(problems, number, "no '=' in it");
    const std::string name = lower(trimmed(line.substr(0, equals)));
    const std::string value = trimmed(line.substr(equals + 1));
    for (const SettingField& field : FIELDS) {
        if (name != field.name) continue;
        PlatformSettings changed = *settings;
        const char* why = field.read(value, &changed);
        if (why) return note(problems, number, why);
        *settings = changed;
        return;
    }
    note(problems, number, "no setting is called '" + name.substr(0, 40) + "'");
}

} // namespace

AppSettingsProblems app_parse_settings(const char* text, size_t length,
                                       PlatformSettings* settings) {
    AppSettingsProblems problems{0, ""};
    size_t start = 0;
    int32_t number = 1;
    while (start < length) {
        const char* end = static_cast<const char*>(std::memchr(text + start, '\n', length - start));
        const size_t stop = end ? static_cast<size_t>(end - text) : length;
        // A line longer than the limit is refused without being copied whole.
        const size_t keep = std::min(stop - start, APP_SETTINGS_LINE_MAX + 1);
        read_line(std::string(text + start, keep), number, settings, &problems);
        start = stop + 1;
        ++number;
    }
    return problems;
}

std::string app_format_settings(const PlatformSettings& settings) {
    std::string text = "# Vellanor's settings: written when one changes in the game, read at start."
                       "\n# An option on the command line wins over its setting for that run.\n";
    for (const SettingField& field : FIELDS) {
        text += std::string(field.name) + " = " + field.write(settings) + "\n";
    }
    return text;
}

std::string app_settings_path() {
    char folder[FOLDER_SIZE];
    if (platform()->settings_folder(PROGRAM, folder, FOLDER_SIZE) <= 0) return "";
    return (fs::path(folder) / FILE_NAME).string();
}

AppSettingsProblems app_read_settings_file(const std::string& path, PlatformSettings* settings) {
    AppSettingsProblems problems{0, ""};
    std::error_code error;
    if (path.empty() || !fs::exists(fs::symlink_status(path, error))) return problems;
    // The host's file_open takes only a regular file and never waits on a FIFO or a device.
    const Platform* host = platform();
    PlatformFile* file = host->file_open(path.c_str());
    if (!file) {
        note(&problems, 0, "not a regular file that can be read");
        return problems;
    }
    const int64_t size = host->file_size(file);
    std::vector<char> text(
        static_cast<size_t>(std::min(std::max<int64_t>(size, 0), APP_SETTINGS_FILE_MAX)));
    const int64_t got = host->file_read(file, 0, text.data(), static_cast<int64_t>(text.size()));
    host->file_close(file);
    if (size < 0 || got < 0) {
        note(&problems, 0, "cannot be read");
        return problems;
    }
    problems = app_parse_settings(text.data(), static_cast<size_t>(got), settings);
    if (size > APP_SETTINGS_FILE_MAX) {
        note(&problems, 0,
             "longer than " + std::to_string(APP_SETTINGS_FILE_MAX / 1024) +
                 " KiB; the rest ignored");
    }
    return problems;
}

bool app_write_settings_file(const std::string& path, const PlatformSettings& settings,
                             std::string* error) {
    std::error_code fs_error;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), fs_error);
    const std::string temporary = path + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        *error = "cannot write " + temporary;
        return false;
    }
    const std::string text = app_format_settings(settings);
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (written) fs::rename(temporary, target, fs_error);
    if (written && !fs_error) return true;
    *error = written ? "cannot replace " + path + ": " + fs_error.message()
                     : "cannot write " + temporary;
    fs::remove(temporary, fs_error);
    return false;
}

PlatformSettings app_settings_to_save(const PlatformSettings& saved,
                                      const PlatformSettings& started,
                                      const PlatformSettings& reported) {
    PlatformSettings out = saved;
    auto take_if_changed = [](auto& to, const auto& was, const auto& now) {
        if (was != now) to = now;
    };
    take_if_changed(out.start_mode, started.start_mode, reported.start_mode);
    take_if_changed(out.window_scale, started.window_scale, reported.window_scale);
    take_if_changed(out.window_x, started.window_x, reported.window_x);
    take_if_changed(out.window_y, started.window_y, reported.window_y);
    take_if_changed(out.integer_scale, started.integer_scale, reported.integer_scale);
    take_if_changed(out.no_sound, started.no_sound, reported.no_sound);
    take_if_changed(out.muted, started.muted, reported.muted);
    take_if_changed(out.volume, started.volume, reported.volume);
    take_if_changed(out.extra_keys, started.extra_keys, reported.extra_keys);
    if (std::memcmp(started.arrow_keys, reported.arrow_keys, sizeof reported.arrow_keys) != 0) {
        std::memcpy(out.arrow_keys, reported.arrow_keys, sizeof out.arrow_keys);
    }
    return out;
}
