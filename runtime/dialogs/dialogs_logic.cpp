// The pure parts of the requesters: filter lists, default paths, folder text, font sizes, replies.
#include "runtime/dialogs/dialogs_logic.h"

#include "runtime/core/heap.h"

#include <cstring>

char* dialogs_filter_list(const char* pattern) {
    size_t length = pattern ? std::strlen(pattern) : 0;
    char* list = static_cast<char*>(heap_alloc(length + 2, true));
    if (!list) return nullptr;
    for (size_t i = 0; i < length; ++i) list[i] = pattern[i] == '|' ? 0 : pattern[i];
    return list;
}

const char* dialogs_next_filter(const char* at, DialogsFilter* filter) {
    if (*at == 0) return nullptr;
    const char* wildcards = at + std::strlen(at) + 1;
    if (*wildcards == 0) return nullptr;
    filter->description = at;
    filter->wildcards = wildcards;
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
    uint64_t rounded = (magnitude + by / 2) / by;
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
    std::memset(field, 0, DIALOGS_FACE_NAME_SIZE);
    if (length > 0) std::memcpy(field, face_name, length);
}

namespace {

// Reads the decimal length of a record header from `at` up to `end`; false unless it is digits
// followed by a newline. `at` moves past the newline.
bool read_length(const char** at, const char* end, size_t* length) {
    const char* p = *at;
    size_t value = 0;
    bool digits = false;
    while (p < end && *p >= '0' && *p <= '9') {
        if (value > (SIZE_MAX - 9) / 10) return false;
        value = value * 10 + static_cast<size_t>(*p - '0');
        digits = true;
        ++p;
    }
    if (!digits || p >= end || *p != '\n') return false;
    *at = p + 1;
    *length = value;
    return true;
}

// Parses one decimal number (an optional '-' and 1..10 digits) that fits in 32 bits.
bool parse_number(const char* text, size_t length, int32_t* value) {
    size_t i = 0;
    bool negative = length > 0 && text[0] == '-';
    if (negative) ++i;
    if (i == length || length - i > 10) return false;
    int64_t magnitude = 0;
    for (; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        magnitude = magnitude * 10 + (text[i] - '0');
    }
    int64_t signed_value = negative ? -magnitude : magnitude;
    if (signed_value < INT32_MIN || signed_value > INT32_MAX) return false;
    *value = static_cast<int32_t>(signed_value);
    return true;
}

} // namespace

bool dialogs_reply_field(const char* reply, size_t size, const char* key, DialogsField* field) {
    const char* at = reply;
    const char* end = reply + size;
    size_t key_length = std::strlen(key);
    while (at < end) {
        const char* space = static_cast<const char*>(std::memchr(at, ' ', end - at));
        if (!space) return false;
        const char* value = space + 1;
        size_t length = 0;
        if (!read_length(&value, end, &length)) return false;
        if (length >= static_cast<size_t>(end - value) || value[length] != '\n') return false;
        if (static_cast<size_t>(space - at) == key_length &&
            std::memcmp(at, key, key_length) == 0) {
            field->text = value;
            field->length = length;
            return true;
        }
        at = value + length + 1;
    }
    return false;
}

bool dialogs_reply_number(const char* reply, size_t size, const char* key, int32_t* value) {
    DialogsField field;
    if (!dialogs_reply_field(reply, size, key, &field)) return false;
    return parse_number(field.text, field.length, value);
}

bool dialogs_reply_numbers(const char* reply, size_t size, const char* key, int32_t* values,
                           int32_t count) {
    DialogsField field;
    if (!dialogs_reply_field(reply, size, key, &field)) return false;
    const char* at = field.text;
    const char* end = field.text + field.length;
    for (int32_t i = 0; i < count; ++i) {
        const char* comma = static_cast<const char*>(std::memchr(at, ',', end - at));
        const char* stop = comma ? comma : end;
        if (!parse_number(at, stop - at, &values[i])) return false;
        if ((i + 1 < count) != (comma != nullptr)) return false;
        at = stop + 1;
    }
    return true;
}
