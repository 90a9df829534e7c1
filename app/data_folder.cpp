// The places the data folder is looked for, and the search among them.
#include "app/data_folder.h"

#include "platform/platform.h"
#include "platform/utf8_path.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Long enough for any path a host gives; a longer one counts as unknown.
constexpr int32_t FOLDER_SIZE = 4096;

// The place as it is compared with the others: absolute, without `.` or `..` steps and without
// a trailing separator.
std::string normal_form(const std::string& place) {
    std::error_code error;
    fs::path absolute = fs::absolute(utf8_path(place), error);
    // When no absolute form can be had, the raw text is compared instead, so only the same
    // spelling counts as a duplicate.
    if (error) return place;
    fs::path normal = absolute.lexically_normal();
    // Normalising can leave a trailing separator: "." in /home/a becomes /home/a/. and then
    // /home/a/, which has no file name, so its parent /home/a is taken. A bare root has no
    // relative part and stays as it is.
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return utf8_string(normal);
}

void add_place(std::vector<std::string>* places, const std::string& place) {
    if (place.empty()) return;
    std::string normal = normal_form(place);
    for (const std::string& known : *places) {
        if (normal_form(known) == normal) return;
    }
    // The place is kept as it was given, not in its compared form, because app_data_folder_name
    // looks for the exact text ".".
    places->push_back(place);
}

} // namespace

std::vector<std::string> app_data_places(const std::string& executable_folder,
                                         const std::string& installed_from_executable,
                                         const std::string& installed) {
    std::vector<std::string> places;
    add_place(&places, ".");
    add_place(&places, executable_folder);
    if (!executable_folder.empty() && !installed_from_executable.empty()) {
        // For example /opt/v/bin with ../share/vellanor gives /opt/v/share/vellanor. If that is
        // also the compiled-in folder, add_place drops the second one.
        fs::path relative = utf8_path(executable_folder) / utf8_path(installed_from_executable);
        add_place(&places, utf8_string(relative.lexically_normal()));
    }
    add_place(&places, installed);
    return places;
}

AppDataSearch app_find_data(const std::vector<std::string>& places, const std::string& marker) {
    AppDataSearch search{-1, {}};
    for (size_t i = 0; i < places.size(); ++i) {
        std::error_code error;
        const fs::path data = utf8_path(places[i]) / "data";
        // With an error code a failed lookup answers false instead of throwing. A place without a
        // `data` folder is not put in `skipped`.
        if (!fs::is_directory(data, error)) continue;
        if (fs::is_regular_file(data / utf8_path(marker), error)) {
            search.found = static_cast<int32_t>(i);
            return search;
        }
        search.skipped.push_back(app_data_folder_name(places[i]));
    }
    return search;
}

std::string app_data_folder_name(const std::string& place) {
    // The working folder's in the system's own form: ./data, or .\data on Windows.
    const std::string dot_data = utf8_string(fs::path(".") / "data");
    return place == "." ? dot_data : utf8_string(utf8_path(place) / "data");
}

std::string app_executable_folder() {
    char folder[FOLDER_SIZE];
    // The empty answer makes app_data_places leave out both places that depend on this folder.
    if (platform()->executable_folder(folder, FOLDER_SIZE) <= 0) return "";
    return folder;
}
