// The pure parts of the requesters: filter lists, default paths, folder text, font sizes.
#pragma once

#include <cstddef>
#include <cstdint>

// Longest path a file requester hands back or presets, terminator not counted.
constexpr int32_t DIALOGS_PATH_MAX = 999;
constexpr int32_t DIALOGS_FILE_BUFFER_SIZE = 1000;
constexpr int32_t DIALOGS_FACE_NAME_SIZE = 32;
constexpr int32_t DIALOGS_CUSTOM_COLOURS = 16;
constexpr int32_t DIALOGS_INITIAL_COLOUR = 1; // red 1, green 0, blue 0
constexpr int32_t DIALOGS_DEFAULT_RESOLUTION = 96;

constexpr int32_t CF_EFFECTS = 0x100;
constexpr int32_t CF_BOTH = 0x3;
constexpr int32_t CF_INITTOLOGFONTSTRUCT = 0x40;

// A copy of `pattern` (none counts as empty) from the private heap, length + 2 bytes, with every
// '|' replaced by a 0 byte: the pairs "description|wildcards|..." become a list of texts ended
// by two 0 bytes. Null when the heap has no block to give.
char* dialogs_filter_list(const char* pattern);

// One filter of a converted list: the description and its wildcards, both within the list.
struct DialogsFilter {
    const char* description;
    const char* wildcards;
};

// Reads the pair at `at` in a converted list. Returns where the next pair starts, or null when
// the list has ended there (an empty text ends it, and so does a description without wildcards).
const char* dialogs_next_filter(const char* at, DialogsFilter* filter);

// A default path split for a file requester: the initial folder (null when there is none) and
// the preset name. Both point into the text that was split.
struct DialogsDefaultPath {
    const char* folder;
    const char* name;
};

// Position of the last '/' or '\\' in `path`, or -1 when it holds neither.
int32_t dialogs_last_separator(const char* path);

// Splits `path` in place at its last separator when that is after the first byte: the part
// before is the folder, the part after the preset name. Otherwise the whole text is the name.
DialogsDefaultPath dialogs_split_default_path(char* path);

// Whether a chosen folder needs a '/' appended: it is not empty and ends with neither '/' nor
// '\\' (a Windows folder comes with its backslash).
bool dialogs_folder_needs_separator(const char* folder);

// a * b / c rounded to the nearest whole number, halves away from zero; -1 when c is 0 or the
// result does not fit in 32 bits.
int32_t dialogs_mul_div(int32_t a, int32_t b, int32_t c);

// The font height for a point size at a vertical resolution in dots per inch (negative: the
// height of the characters rather than of the cell).
int32_t dialogs_font_height(int32_t point_size, int32_t resolution);

// Whole points of a size given in tenths of a point, truncated toward zero.
int32_t dialogs_font_size(int32_t tenths);

// Copies a face name into a field of DIALOGS_FACE_NAME_SIZE bytes: cut to 31 bytes and ended.
// None gives the empty name.
void dialogs_copy_face_name(char* field, const char* face_name);
