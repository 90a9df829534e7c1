// The settings file on the disk: where it is, read without waiting, and written so that a reader
// (another game among them) only ever finds a whole file: each write through a temporary file
// of its own beside the file, renamed over it, with what the file held just before merged in.
#include "app/settings_file.h"

#include "app/player_files.h"
#include "platform/utf8_path.h"

namespace {

constexpr int32_t FOLDER_SIZE = 4096;
constexpr const char* PROGRAM = "vellanor";
constexpr const char* FILE_NAME = "settings.ini";

// What the file holds: its first APP_SETTINGS_FILE_MAX bytes. False when there is a file that
// cannot be read (not a regular file, or a read that fails), with its problem noted; a missing
// file is an empty text.
bool read_text(const std::string& path, std::string* text, AppSettingsProblems* problems) {
    switch (app_read_player_file(path, APP_SETTINGS_FILE_MAX, text)) {
    case APP_FILE_BAD:
        problems->bad_lines++;
        problems->first = "not a regular file that can be read";
        return false;
    case APP_FILE_TOO_LONG:
        if (problems->bad_lines++ == 0) {
            problems->first = "longer than " + std::to_string(APP_SETTINGS_FILE_MAX / 1024) +
                              " KiB; the rest ignored";
        }
        return true;
    default:
        return true;
    }
}

// The write of both entries: the file's text as it is now, with `settings` over what it holds
// (or, given `before`, only the settings that differ between `before` and `settings`).
bool write_merged(const std::string& path, const PlatformSettings* before,
                  const PlatformSettings& settings, std::string* error) {
    const std::string name = app_player_file_target(path);
    if (app_player_file_read_only(name)) {
        *error = name + " is read-only: the change is not kept";
        return false;
    }
    std::string text;
    AppSettingsProblems problems{0, ""};
    if (!read_text(name, &text, &problems)) {
        *error = "cannot read " + name + " to change it: " + problems.first;
        return false;
    }
    PlatformSettings held = platform_default_settings();
    app_parse_settings(text.data(), text.size(), &held);
    const PlatformSettings wanted =
        before ? app_settings_to_save(held, *before, settings) : settings;
    const std::string merged = app_merge_settings(text, wanted);
    if (merged == text) return true;
    return app_replace_player_file(name, merged, error);
}

} // namespace

std::string app_settings_path() {
    char folder[FOLDER_SIZE];
    if (platform()->settings_folder(PROGRAM, folder, FOLDER_SIZE) <= 0) return "";
    return utf8_string(utf8_path(folder) / FILE_NAME);
}

AppSettingsProblems app_read_settings_file(const std::string& path, PlatformSettings* settings) {
    AppSettingsProblems problems{0, ""};
    std::string text;
    if (!read_text(path, &text, &problems)) return problems;
    const AppSettingsProblems limit = problems;
    problems = app_parse_settings(text.data(), text.size(), settings);
    if (limit.bad_lines > 0) {
        if (problems.bad_lines++ == 0) problems.first = limit.first;
    }
    return problems;
}

bool app_write_settings_file(const std::string& path, const PlatformSettings& settings,
                             std::string* error) {
    return write_merged(path, nullptr, settings, error);
}

bool app_write_settings_change(const std::string& path, const PlatformSettings& before,
                               const PlatformSettings& after, std::string* error) {
    return write_merged(path, &before, after, error);
}
