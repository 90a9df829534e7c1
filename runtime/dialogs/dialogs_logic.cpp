// The pure parts of the requesters: filter lists, default paths, folder text, font sizes.
#include "runtime/dialogs/dialogs_logic.h"

#include "runtime/core/heap.h"

#include <cstring>

// Stateless helpers over C strings and 32-bit numbers. A converted filter list is walked by
// passing each returned position back to dialogs_next_filter until it gives null. Splitting a path
// builds on the separator search, and font heights on the rounded division.
char* dialogs_filter_list(const char* pattern) {
    size_t length = pattern ? std::strlen(pattern) : 0;
    char* list = static_cast<char*>(heap_alloc(length + 2, true));
    if (!list) return nullptr;
    // Writes only the first `length` bytes, so both ending 0 bytes must already be in the block.
    for (size_t i = 0; i < length; ++i) list[i] = pattern[i] == '|' ? 0 : pattern[i];
    return list;
}

const char* dialogs_next_filter(const char* at, DialogsFilter* filter) {
    if (*at == 0) return nullptr;
    const char* wildcards = at + std::strlen(at) + 1;
    if (*wildcards == 0) return nullptr;
    filter->description = at;
    filter->wildcards = wildcards;
    // For "Text|*.txt" the wildcards start at 5 and this gives 11, the last 0 byte, where the next
    // call ends.
    return wildcards + std::strlen(wildcards) + 1;
}

int32_t dialogs_last_separator(const char* path) {
    int32_t last = -1;
    for (int32_t i = 0; path[i] != 0; ++i) {
        if (path[i] == '/' || path[i] == '\\') last = i;
    }
    return last;
}

DialogsDefaultPath dialogs_split_default_path(char* path) {
    int32_t separator = dialogs_last_separator(path);
    // A separator at 0, as in "/a.txt", stays part of the name.
    if (separator <= 0) return {nullptr, path};
    path[separator] = 0;
    return {path, path + separator + 1};
}

bool dialogs_folder_needs_separator(const char* folder) {
    size_t length = folder ? std::strlen(folder) : 0;
    return length > 0 && folder[length - 1] != '/' && folder[length - 1] != '\\';
}

int32_t dialogs_mul_div(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    int64_t product = static_cast<int64_t>(a) * b;
    int64_t divisor = c;
    bool negative = (product < 0) != (divisor < 0);
    uint64_t magnitude = product < 0 ? 0 - static_cast<uint64_t>(product) : product;
    uint64_t by = divisor < 0 ? static_cast<uint64_t>(-divisor) : static_cast<uint64_t>(divisor);
    // Half the divisor rounds the magnitude: 12 * 96 / 72 is (1152 + 36) / 72 = 16.
    uint64_t rounded = (magnitude + by / 2) / by;
    // Tested before the sign returns, so a result of -2147483648 is refused too.
    if (rounded > static_cast<uint64_t>(INT32_MAX)) return -1;
    int32_t result = static_cast<int32_t>(rounded);
    return negative ? -result : result;
}

int32_t dialogs_font_height(int32_t point_size, int32_t resolution) {
    return -dialogs_mul_div(point_size, resolution, 72);
}

int32_t dialogs_font_size(int32_t tenths) {
    return tenths / 10;
}

void dialogs_copy_face_name(char* field, const char* face_name) {
    size_t length = face_name ? std::strlen(face_name) : 0;
    if (length > DIALOGS_FACE_NAME_SIZE - 1) length = DIALOGS_FACE_NAME_SIZE - 1;
    // At most 31 bytes are copied over the cleared field, so its last byte stays 0.
    std::memset(field, 0, DIALOGS_FACE_NAME_SIZE);
    if (length > 0) std::memcpy(field, face_name, length);
}
