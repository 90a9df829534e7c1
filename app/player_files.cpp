// The player's files on the disk: read by the host's file entries, written by a temporary file
// and a rename.
#include "app/player_files.h"

#include "platform/host_files.h"
#include "platform/platform.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int32_t LINK_DEPTH = 40;       // links followed at most, as the system does
constexpr int32_t TEMPORARY_TRIES = 100; // names tried for a temporary file

// A name beside `target` for a temporary file of this write's own, different at each call in
// any process (the file is made only if the name is free).
std::string temporary_name(const std::string& target) {
    // Atomic, so threads writing at once draw different counts. The mask holds the count to four
    // hex digits, which keeps the suffix at 17 characters, within its buffer.
    static std::atomic<uint32_t> count{0};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x%04x.new",
                  static_cast<unsigned>(std::random_device{}()),
                  static_cast<unsigned>(count++ & 0xFFFF));
    return target + suffix;
}

} // namespace

// Keeps apart a path with nothing there and one that is there but unreadable, so a caller can
// treat the first as a fresh start.
AppFileRead app_read_player_file(const std::string& path, int64_t limit, std::string* text) {
    text->clear();
    std::error_code error;
    // Looks at the name itself without following a link, so a link that leads nowhere is not
    // reported as missing.
    if (path.empty() || !fs::exists(fs::symlink_status(utf8_path(path), error))) {
        return APP_FILE_MISSING;
    }
    const Platform* host = platform();
    PlatformFile* file = host->file_open(path.c_str());
    if (!file) return APP_FILE_BAD;
    const int64_t size = host->file_size(file);
    // Clamped to 0..limit: a size of 10 with a limit of 4 reads 4 bytes, and a failed size of -1
    // reads none and is reported below, after the file is closed.
    text->resize(static_cast<size_t>(std::min(std::max<int64_t>(size, 0), limit)));
    const int64_t got = host->file_read(file, 0, text->data(), static_cast<int64_t>(text->size()));
    host->file_close(file);
    if (size < 0 || got < 0) {
        text->clear();
        return APP_FILE_BAD;
    }
    // The read may give fewer bytes than asked for; the text shrinks to what came.
    text->resize(static_cast<size_t>(got));
    return size > limit ? APP_FILE_TOO_LONG : APP_FILE_READ;
}

std::string app_player_file_target(const std::string& path) {
    fs::path at = utf8_path(path);
    std::error_code error;
    for (int32_t depth = 0; depth < LINK_DEPTH; ++depth) {
        // A plain file, or a name not there yet, ends the walk and is the answer.
        if (!fs::is_symlink(fs::symlink_status(at, error))) break;
        const fs::path to = fs::read_symlink(at, error);
        if (error) break;
        // A relative link counts from the folder that holds it, not the working folder: `a/x`
        // linking to `../b/x` gives `a/../b/x`.
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return utf8_string(at);
}

bool app_player_file_read_only(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(utf8_path(path), error);
    // A missing file is not read-only: it can still be created.
    if (error || !fs::is_regular_file(status)) return false;
    const fs::perms write =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & write) == fs::perms::none;
}

// Works on the name exactly as given. A path that may be a link goes through
// app_player_file_target first, or the rename would replace the link instead of the file it leads
// to.
bool app_replace_player_file(const std::string& target, const std::string& text,
                             std::string* error) {
    std::error_code fs_error;
    const fs::path target_path = utf8_path(target);
    // The error is not looked at here: without the folder, making the temporary file fails below
    // and gives the reason.
    if (target_path.has_parent_path()) fs::create_directories(target_path.parent_path(), fs_error);
    std::string temporary;
    HostNewFile* file = nullptr;
    for (int32_t i = 0; i < TEMPORARY_TRIES && !file; ++i) {
        temporary = temporary_name(target);
        bool taken = false;
        file = host_new_file(temporary, &taken);
        // Only a taken name is worth another try; any other failure would repeat with each new
        // name.
        if (!file && !taken) break;
    }
    if (!file) {
        *error = "cannot write " + temporary;
        return false;
    }
    const bool written = host_new_file_write(file, text.data(), static_cast<int64_t>(text.size()));
    // The close comes first in the test so that it runs even after a failed write. A failed close
    // counts as a failed write, and the target is still untouched.
    if (!host_new_file_close(file) || !written) {
        *error = "cannot write " + temporary;
        host_file_remove(temporary);
        return false;
    }
    // The permissions are copied before the rename, so the new text never stands under the
    // target's name with the temporary file's own. Without an old file there are none to copy.
    const fs::file_status old = fs::status(target_path, fs_error);
    if (fs::is_regular_file(old))
        fs::permissions(utf8_path(temporary), old.permissions(), fs_error);
    if (host_file_replace(temporary, target)) return true;
    *error = "cannot replace " + target;
    host_file_remove(temporary);
    return false;
}
