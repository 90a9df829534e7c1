// The message box and the standard requesters of the command set.
//
// Each requester asks the platform to show its dialog and waits for the reply; a host without
// dialogs, a dialog that cannot be shown and a cancelled dialog all give the cancel result.
#include "runtime/dialogs/dialogs.h"

#include "platform/platform.h"
#include "runtime/core/heap.h"
#include "runtime/core/strings.h"
#include "runtime/dialogs/dialogs_logic.h"
#include "runtime/dialogs/dialogs_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The font as requested and as chosen: its height (negative: of the characters, not the cell),
// weight, slant and face.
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

static_assert(DIALOGS_CUSTOM_COLOURS == PLATFORM_DIALOG_CUSTOM_COLOURS);

// Asks the platform for the dialog; true when a choice was made and `reply` holds it.
bool show_dialog(const PlatformDialogRequest& request, PlatformDialogReply* reply) {
    *reply = {};
    return platform()->dialog(&request, reply);
}

PlatformDialogRequest request_of(int32_t kind) {
    PlatformDialogRequest request{};
    request.kind = kind;
    return request;
}

std::string reply_text(const PlatformDialogReply& reply) {
    return std::string(reply.text, static_cast<size_t>(reply.text_length));
}

bool is_colour_value(int32_t value) {
    return value >= 0 && value <= 0xFFFFFF;
}

// The display's vertical resolution as the platform reports it; the default when it cannot.
int32_t display_resolution() {
    PlatformDialogReply reply;
    if (show_dialog(request_of(PLATFORM_DIALOG_RESOLUTION), &reply) && reply.resolution > 0) {
        return reply.resolution;
    }
    return DIALOGS_DEFAULT_RESOLUTION;
}

// The point size a font height stands for at the display's resolution, 0 for no height.
int32_t points_of_height(int32_t height, int32_t resolution) {
    if (height == 0) return 0;
    return dialogs_mul_div(height < 0 ? -height : height, 72, resolution);
}

// The shared procedure of the open and save requesters; `kind` is the platform's dialog.
char* request_file(int32_t kind, const char* title, const char* default_path, const char* pattern,
                   int32_t pattern_index) {
    char* file_name = file_name_buffer();
    if (!file_name) return empty_result();
    file_name[0] = 0;

    char* filters = dialogs_filter_list(pattern);
    if (!filters) return empty_result();

    PlatformDialogRequest request = request_of(kind);
    request.title = title;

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
        request.folder = split.folder;
    }
    if (file_name[0] != 0) request.name = file_name;

    std::vector<PlatformDialogFilter> shown;
    DialogsFilter filter;
    for (const char* at = filters; (at = dialogs_next_filter(at, &filter));) {
        shown.push_back({filter.description, filter.wildcards});
    }
    request.filters = shown.data();
    request.filter_count = static_cast<int32_t>(shown.size());
    request.filter_index = pattern_index;

    PlatformDialogReply reply;
    bool chosen = show_dialog(request, &reply);
    heap_free(filters);
    heap_free(path_copy);

    // A path longer than the file-name buffer holds is a failure, as a full buffer is.
    const std::string path = chosen ? reply_text(reply) : std::string();
    if (!chosen || path.empty() || path.size() > static_cast<size_t>(DIALOGS_PATH_MAX) ||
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

int32_t message_box(const char* caption, int32_t flags, const char* text) {
    return platform()->message_box(caption, flags, text);
}

void requesters_init() {
    requesters.file_name = static_cast<char*>(heap_alloc(DIALOGS_FILE_BUFFER_SIZE, true));
}

int32_t request_colour() {
    PlatformDialogRequest request = request_of(PLATFORM_DIALOG_COLOUR);
    request.colour = DIALOGS_INITIAL_COLOUR;
    request.custom_colours = requesters.custom_colours;
    PlatformDialogReply reply;
    if (!show_dialog(request, &reply) || !reply.has_colour || !is_colour_value(reply.colour)) {
        return -1;
    }
    const int32_t* custom = reply.custom_colours;
    if (reply.has_custom_colours &&
        std::all_of(custom, custom + DIALOGS_CUSTOM_COLOURS, is_colour_value)) {
        std::copy(custom, custom + DIALOGS_CUSTOM_COLOURS, requesters.custom_colours);
    }
    return reply.colour;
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

    PlatformDialogRequest request = request_of(PLATFORM_DIALOG_FONT);
    if (requesters.font.face_name[0] != 0) request.face = requesters.font.face_name;
    int32_t preset_points = points_of_height(requesters.font.height, resolution);
    if (preset_points > 0) request.size_tenths = preset_points * 10;
    request.effects = (requesters.choice.flags & CF_EFFECTS) != 0;

    PlatformDialogReply reply;
    if (!show_dialog(request, &reply) || reply.size_tenths <= 0) return 0;
    const int32_t tenths = reply.size_tenths;
    if (request.effects && reply.has_colour && is_colour_value(reply.colour)) {
        requesters.choice.colour = reply.colour;
    }
    if (point_size == 0) resolution = display_resolution();
    dialogs_copy_face_name(requesters.font.face_name, reply_text(reply).c_str());
    requesters.font.height = -dialogs_mul_div(tenths, resolution, 720);
    requesters.font.weight = reply.weight;
    requesters.font.italic = reply.italic;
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
    return request_file(PLATFORM_DIALOG_OPEN_FILE, title, default_path, pattern, pattern_index);
}

char* request_save_file(const char* title, const char* default_path, const char* pattern,
                        int32_t pattern_index) {
    return request_file(PLATFORM_DIALOG_SAVE_FILE, title, default_path, pattern, pattern_index);
}

char* request_folder(const char* title, const char* initial_folder) {
    PlatformDialogRequest request = request_of(PLATFORM_DIALOG_FOLDER);
    request.title = title;
    request.folder = initial_folder;
    PlatformDialogReply reply;
    if (!show_dialog(request, &reply)) return empty_result();
    std::string folder = reply_text(reply);
    if (folder.find('\0') != std::string::npos) return empty_result();
    if (dialogs_folder_needs_separator(folder.c_str())) folder += '/';
    return write_result(folder.data(), folder.size());
}

int32_t request_printer() {
    PlatformDialogReply reply;
    if (!show_dialog(request_of(PLATFORM_DIALOG_PRINTER), &reply)) return 0;
    std::printf("Hello %d\n", reply.copies);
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
