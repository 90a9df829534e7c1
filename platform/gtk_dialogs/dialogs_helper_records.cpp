// The records of the dialog helper's reply: "key length\n" then the value's bytes and "\n".
#include "platform/gtk_dialogs/dialogs_helper.h"

#include <cstdint>
#include <cstring>

namespace {

// Reads the decimal length of a record header from `at` up to `end`; false unless it is digits
// followed by a newline. `at` moves past the newline.
bool read_length(const char** at, const char* end, size_t* length) {
    // The caller's `at` and `length` are written only once the whole header has passed, so a
    // failed read leaves both as they were.
    const char* p = *at;
    size_t value = 0;
    bool digits = false;
    while (p < end && *p >= '0' && *p <= '9') {
        // Refuses before multiplying: a value that passes can still take times ten plus nine
        // without wrapping size_t.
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
    // Turns away an empty text and a lone '-'. Ten digits keep the magnitude at or below
    // 9999999999, so the 64-bit sum can't overflow.
    if (i == length || length - i > 10) return false;
    int64_t magnitude = 0;
    for (; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        magnitude = magnitude * 10 + (text[i] - '0');
    }
    int64_t signed_value = negative ? -magnitude : magnitude;
    // The range is tested after the sign is applied, so -2147483648 passes while 2147483648 does
    // not.
    if (signed_value < INT32_MIN || signed_value > INT32_MAX) return false;
    *value = static_cast<int32_t>(signed_value);
    return true;
}

} // namespace

// Walks the records from the start and stops at the first one named `key`. A malformed record met
// before it ends the search with false. The field points into `reply`, has no terminating NUL and
// lasts only as long as that buffer.
bool dialogs_helper_reply_field(const char* reply, size_t size, const char* key,
                                DialogsHelperField* field) {
    const char* at = reply;
    const char* end = reply + size;
    size_t key_length = std::strlen(key);
    while (at < end) {
        const char* space = static_cast<const char*>(std::memchr(at, ' ', end - at));
        if (!space) return false;
        const char* value = space + 1;
        size_t length = 0;
        if (!read_length(&value, end, &length)) return false;
        // The length must leave room for the closing newline, and this test comes first so that
        // value[length] is inside the buffer.
        if (length >= static_cast<size_t>(end - value) || value[length] != '\n') return false;
        // Comparing lengths first keeps a key from matching a longer one that it begins.
        if (static_cast<size_t>(space - at) == key_length &&
            std::memcmp(at, key, key_length) == 0) {
            field->text = value;
            field->length = length;
            return true;
        }
        // Steps by the stated length, so a value may hold spaces and newlines of its own.
        at = value + length + 1;
    }
    return false;
}

bool dialogs_helper_reply_number(const char* reply, size_t size, const char* key, int32_t* value) {
    DialogsHelperField field;
    if (!dialogs_helper_reply_field(reply, size, key, &field)) return false;
    return parse_number(field.text, field.length, value);
}

// Wants exactly `count` numbers separated by commas. Numbers read before a failure stay in
// `values`.
bool dialogs_helper_reply_numbers(const char* reply, size_t size, const char* key, int32_t* values,
                                  int32_t count) {
    DialogsHelperField field;
    if (!dialogs_helper_reply_field(reply, size, key, &field)) return false;
    const char* at = field.text;
    const char* end = field.text + field.length;
    for (int32_t i = 0; i < count; ++i) {
        const char* comma = static_cast<const char*>(std::memchr(at, ',', end - at));
        const char* stop = comma ? comma : end;
        if (!parse_number(at, stop - at, &values[i])) return false;
        // A comma must follow every number but the last. For a count of 3, "1,2" fails at the
        // second number and "1,2,3,4" at the third.
        if ((i + 1 < count) != (comma != nullptr)) return false;
        at = stop + 1;
    }
    return true;
}
