// The settings file on the disk: where it is, read without waiting, and written so that a reader
// (another game among them) only ever finds a whole file: each write through a temporary file
// of its own beside the file, renamed over it, with what the file held just before merged in.
#include "app/settings_file.h"

#include "platform/host_files.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int32_t FOLDER_SIZE = 4096;
constexpr const char* PROGRAM = "vellanor";
constexpr const char* FILE_NAME = "settings.ini";
constexpr int32_t LINK_DEPTH = 40;       // links followed at most, as the system does
constexpr int32_t TEMPORARY_TRIES = 100; // names tried for a temporary file

// What the file holds: its first APP_SETTINGS_FILE_MAX bytes. False when there is a file that
// cannot be read (not a regular file, or a read that fails), with its problem noted; a missing
// file is an empty text.
bool read_text(const std::string& path, std::string* text, AppSettingsProblems* problems) {
    text->clear();
    std::error_code error;
    if (path.empty() || !fs::exists(fs::symlink_status(utf8_path(path), error))) return true;
    // The host's file_open takes only a regular file and never waits on a FIFO or a device.
    const Platform* host = platform();
    PlatformFile* file = host->file_open(path.c_str());
    if (!file) {
        problems->bad_lines++;
        problems->first = "not a regular file that can be read";
        return false;
    }
    const int64_t size = host->file_size(file);
    text->resize(static_cast<size_t>(std::min(std::max<int64_t>(size, 0), APP_SETTINGS_FILE_MAX)));
    const int64_t got = host->file_read(file, 0, text->data(), static_cast<int64_t>(text->size()));
    host->file_close(file);
    if (size < 0 || got < 0) {
        text->clear();
        problems->bad_lines++;
        problems->first = "cannot be read";
        return false;
    }
    text->resize(static_cast<size_t>(got));
    if (size > APP_SETTINGS_FILE_MAX) {
        if (problems->bad_lines++ == 0)
            problems->first = "longer than " + std::to_string(APP_SETTINGS_FILE_MAX / 1024) +
                              " KiB; the rest ignored";
    }
    return true;
}

// The file a write replaces: `path`, or where the links it names lead (a settings file linked
// from a dotfiles folder stays a link, its target gets the text).
fs::path write_target(const fs::path& path) {
    fs::path at = path;
    std::error_code error;
    for (int32_t depth = 0; depth < LINK_DEPTH; ++depth) {
        if (!fs::is_symlink(fs::symlink_status(at, error))) break;
        const fs::path to = fs::read_symlink(at, error);
        if (error) break;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return at;
}

// A file nobody may write (no write permission at all; on Windows the read-only attribute).
bool is_read_only(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error || !fs::is_regular_file(status)) return false;
    const fs::perms write =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & write) == fs::perms::none;
}

// A name beside `target` for a temporary file of this write's own, different at each call in
// any process (the file is made only if the name is free).
std::string temporary_name(const fs::path& target) {
    static std::atomic<uint32_t> count{0};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x%04x.new",
                  static_cast<unsigned>(std::random_device{}()),
                  static_cast<unsigned>(count++ & 0xFFFF));
    return utf8_string(target) + suffix;
}

// Writes `text` into a new temporary file beside `target`, with the target's permissions, and
// renames it over the target: readers see the old text or the new, never a part.
bool replace_text(const fs::path& target, const std::string& text, std::string* error) {
    std::error_code fs_error;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), fs_error);
    std::string temporary;
    HostNewFile* file = nullptr;
    for (int32_t i = 0; i < TEMPORARY_TRIES && !file; ++i) {
        temporary = temporary_name(target);
        bool taken = false;
        file = host_new_file(temporary, &taken);
        if (!file && !taken) break;
    }
    if (!file) {
        *error = "cannot write " + temporary;
        return false;
    }
    const bool written = host_new_file_write(file, text.data(), static_cast<int64_t>(text.size()));
    if (!host_new_file_close(file) || !written) {
        *error = "cannot write " + temporary;
        host_file_remove(temporary);
        return false;
    }
    const fs::file_status old = fs::status(target, fs_error);
    if (fs::is_regular_file(old))
        fs::permissions(utf8_path(temporary), old.permissions(), fs_error);
    if (host_file_replace(temporary, utf8_string(target))) return true;
    *error = "cannot replace " + utf8_string(target);
    host_file_remove(temporary);
    return false;
}

// The write of both entries: the file's text as it is now, with `settings` over what it holds
// (or, given `before`, only the settings that differ between `before` and `settings`).
bool write_merged(const std::string& path, const PlatformSettings* before,
                  const PlatformSettings& settings, std::string* error) {
    const fs::path target = write_target(utf8_path(path));
    const std::string name = utf8_string(target);
    if (is_read_only(target)) {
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
    return replace_text(target, merged, error);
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
