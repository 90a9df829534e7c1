// The standard dialogs of the command set: colour, font, open and save file, folder, printer.
//
// Each requester asks the helper program vellanor-dialogs to show the dialog and waits for its
// reply; a missing helper, a missing display and a cancelled dialog all give the cancel result.
#include "runtime/dialogs/dialogs.h"

#include "runtime/core/heap.h"
#include "runtime/core/strings.h"
#include "runtime/dialogs/dialogs_helper.h"
#include "runtime/dialogs/dialogs_logic.h"
#include "runtime/dialogs/dialogs_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The font as requested and as chosen (what a LOGFONT holds).
struct FontState {
    int32_t height;
    int32_t weight;
    int32_t italic;
    char face_name[DIALOGS_FACE_NAME_SIZE];
};

// The font dialog's own record: the flags it was given, the chosen size in tenths of a point
// and the chosen colour.
struct FontChoice {
    int32_t flags;
    int32_t point_size;
    int32_t colour;
};

struct Requesters {
    char* file_name; // DIALOGS_FILE_BUFFER_SIZE bytes from the private heap
    int32_t custom_colours[DIALOGS_CUSTOM_COLOURS];
    FontState font;
    FontChoice choice;
};

Requesters requesters = {};

char* file_name_buffer() {
    if (!requesters.file_name) requesters_init();
    return requesters.file_name;
}

// Writes `length` bytes of `text` at the workspace cursor as a string result, cut so that its
// terminator is at most the workspace's last byte.
char* write_result(const char* text, size_t length) {
    if (!str_workspace_begin()) str_workspace_init();
    char* start = str_cursor();
    char* last = str_workspace_end() - 1;
    size_t room = start < last ? static_cast<size_t>(last - start) : 0;
    size_t count = std::min(length, room);
    if (count > 0) std::memcpy(start, text, count);
    start[count] = 0;
    str_set_cursor(start + count);
    return start;
}

char* empty_result() {
    return write_result("", 0);
}

bool reply_text(const std::string& reply, const char* key, std::string* text) {
    DialogsField field;
    if (!dialogs_reply_field(reply.data(), reply.size(), key, &field)) return false;
    text->assign(field.text, field.length);
    return true;
}

bool reply_number(const std::string& reply, const char* key, int32_t* value) {
    return dialogs_reply_number(reply.data(), reply.size(), key, value);
}

bool is_colour_value(int32_t value) {
    return value >= 0 && value <= 0xFFFFFF;
}

std::string custom_colour_list() {
    std::string list;
    for (int32_t i = 0; i < DIALOGS_CUSTOM_COLOURS; ++i) {
        if (i > 0) list += ',';
        list += std::to_string(requesters.custom_colours[i]);
    }
    return list;
}

// The display's vertical resolution as the helper reports it; the default when it cannot.
int32_t display_resolution() {
    std::string reply;
    int32_t resolution = 0;
    if (dialogs_run_helper({"resolution"}, &reply) &&
        reply_number(reply, "resolution", &resolution) && resolution > 0) {
        return resolution;
    }
    return DIALOGS_DEFAULT_RESOLUTION;
}

// The point size a font height stands for at the display's resolution, 0 for no height.
int32_t points_of_height(int32_t height, int32_t resolution) {
    if (height == 0) return 0;
    return dialogs_mul_div(height < 0 ? -height : height, 72, resolution);
}

// The shared procedure of the open and save requesters; `kind` names the helper's dialog.
char* request_file(const char* kind, const char* title, const char* default_path,
                   const char* pattern, int32_t pattern_index) {
    char* file_name = file_name_buffer();
    if (!file_name) return empty_result();
    file_name[0] = 0;

    char* filters = dialogs_filter_list(pattern);
    if (!filters) return empty_result();

    std::vector<std::string> arguments = {kind};
    if (title) arguments.insert(arguments.end(), {"--title", title});

    char* path_copy = nullptr;
    if (default_path) {
        size_t length = std::min(std::strlen(default_path), static_cast<size_t>(DIALOGS_PATH_MAX));
        path_copy = static_cast<char*>(heap_alloc(length + 1, false));
        if (!path_copy) {
            heap_free(filters);
            return empty_result();
        }
        std::memcpy(path_copy, default_path, length);
        path_copy[length] = 0;
        DialogsDefaultPath split = dialogs_split_default_path(path_copy);
        std::strcpy(file_name, split.name);
        if (split.folder) arguments.insert(arguments.end(), {"--folder", split.folder});
    }
    if (file_name[0] != 0) arguments.insert(arguments.end(), {"--name", file_name});

    DialogsFilter filter;
    for (const char* at = filters; (at = dialogs_next_filter(at, &filter));) {
        arguments.insert(arguments.end(), {"--filter", filter.description, filter.wildcards});
    }
    arguments.insert(arguments.end(), {"--filter-index", std::to_string(pattern_index)});

    std::string reply;
    bool chosen = dialogs_run_helper(arguments, &reply);
    heap_free(filters);
    heap_free(path_copy);

    // A path longer than the file-name buffer holds is a failure, as a full buffer is.
    std::string path;
    if (!chosen || !reply_text(reply, "path", &path) || path.empty() ||
        path.size() > static_cast<size_t>(DIALOGS_PATH_MAX) ||
        path.find('\0') != std::string::npos) {
        return empty_result();
    }
    std::memcpy(file_name, path.c_str(), path.size() + 1);
    return write_result(file_name, path.size());
}

} // namespace

int32_t dialogs_font_state_height() {
    return requesters.font.height;
}

void requesters_init() {
    requesters.file_name = static_cast<char*>(heap_alloc(DIALOGS_FILE_BUFFER_SIZE, true));
}

int32_t request_colour() {
    std::vector<std::string> arguments = {"colour", "--initial",
                                          std::to_string(DIALOGS_INITIAL_COLOUR), "--custom",
                                          custom_colour_list()};
    std::string reply;
    int32_t colour = 0;
    if (!dialogs_run_helper(arguments, &reply) || !reply_number(reply, "colour", &colour) ||
        !is_colour_value(colour)) {
        return -1;
    }
    int32_t custom[DIALOGS_CUSTOM_COLOURS];
    if (dialogs_reply_numbers(reply.data(), reply.size(), "custom", custom,
                              DIALOGS_CUSTOM_COLOURS) &&
        std::all_of(custom, custom + DIALOGS_CUSTOM_COLOURS, is_colour_value)) {
        std::copy(custom, custom + DIALOGS_CUSTOM_COLOURS, requesters.custom_colours);
    }
    return colour;
}

int32_t request_font(const char* face_name, int32_t point_size, int32_t flags) {
    requesters.font = {};
    dialogs_copy_face_name(requesters.font.face_name, face_name);
    int32_t resolution = DIALOGS_DEFAULT_RESOLUTION;
    if (point_size != 0) {
        resolution = display_resolution();
        requesters.font.height = dialogs_font_height(point_size, resolution);
    }
    requesters.choice = {};
    requesters.choice.flags = flags | CF_INITTOLOGFONTSTRUCT | CF_BOTH;

    std::vector<std::string> arguments = {"font"};
    if (requesters.font.face_name[0] != 0) {
        arguments.insert(arguments.end(), {"--face", requesters.font.face_name});
    }
    int32_t preset_points = points_of_height(requesters.font.height, resolution);
    if (preset_points > 0)
        arguments.insert(arguments.end(), {"--size", std::to_string(preset_points * 10)});
    bool effects = (requesters.choice.flags & CF_EFFECTS) != 0;
    if (effects) arguments.push_back("--effects");

    std::string reply;
    std::string face;
    int32_t tenths = 0;
    if (!dialogs_run_helper(arguments, &reply) || !reply_text(reply, "face", &face) ||
        !reply_number(reply, "size", &tenths) || tenths <= 0) {
        return 0;
    }
    int32_t weight = 0;
    int32_t italic = 0;
    int32_t colour = 0;
    reply_number(reply, "weight", &weight);
    reply_number(reply, "italic", &italic);
    if (effects && reply_number(reply, "colour", &colour) && is_colour_value(colour)) {
        requesters.choice.colour = colour;
    }
    if (point_size == 0) resolution = display_resolution();
    dialogs_copy_face_name(requesters.font.face_name, face.c_str());
    requesters.font.height = -dialogs_mul_div(tenths, resolution, 720);
    requesters.font.weight = weight;
    requesters.font.italic = italic != 0;
    requesters.choice.point_size = tenths;
    return 1;
}

char* requested_font_name() {
    return write_result(requesters.font.face_name, std::strlen(requesters.font.face_name));
}

int32_t requested_font_size() {
    return dialogs_font_size(requesters.choice.point_size);
}

int32_t requested_font_colour() {
    return requesters.choice.colour;
}

char* request_open_file(const char* title, const char* default_path, const char* pattern,
                        int32_t pattern_index) {
    return request_file("open", title, default_path, pattern, pattern_index);
}

char* request_save_file(const char* title, const char* default_path, const char* pattern,
                        int32_t pattern_index) {
    return request_file("save", title, default_path, pattern, pattern_index);
}

char* request_folder(const char* title, const char* initial_folder) {
    std::vector<std::string> arguments = {"folder"};
    if (title) arguments.insert(arguments.end(), {"--title", title});
    if (initial_folder) arguments.insert(arguments.end(), {"--folder", initial_folder});
    std::string reply;
    std::string folder;
    if (!dialogs_run_helper(arguments, &reply) || !reply_text(reply, "path", &folder) ||
        folder.find('\0') != std::string::npos) {
        return empty_result();
    }
    if (dialogs_folder_needs_separator(folder.c_str())) folder += '/';
    return write_result(folder.data(), folder.size());
}

int32_t request_printer() {
    std::string reply;
    int32_t copies = 0;
    if (!dialogs_run_helper({"printer"}, &reply) || !reply_number(reply, "copies", &copies)) {
        return 0;
    }
    std::printf("Hello %d\n", copies);
    std::fflush(stdout);
    return 1;
}

int32_t colour_red(int32_t colour) {
    return colour & 0xFF;
}

int32_t colour_green(int32_t colour) {
    return (colour >> 8) & 0xFF;
}

int32_t colour_blue(int32_t colour) {
    return (colour >> 16) & 0xFF;
}
