// The string workspace and the string operations that write into it.
//
// Every string-valued operation writes its result at the cursor, ends it with a terminator,
// leaves the cursor on that terminator and returns where the result begins. Two rules hold for
// all of them:
// - A source that ends exactly at the cursor (the step just before) is read as it was: reading
//   stops when the read position reaches the cursor as it stood on entry.
// - Nothing is written past the workspace: text that would not fit is cut so that its
//   terminator lands on the workspace's last byte, and the cursor never moves beyond it.
#include "runtime/core/strings.h"

#include "runtime/core/heap.h"

#include <cstring>

namespace {

struct Workspace {
    char* begin;  // STR_WORKSPACE_SIZE bytes from the private heap
    char* cursor; // the terminator of the text produced last
};

Workspace ws = {nullptr, nullptr};

// The last byte of the workspace: the furthest a terminator (and the cursor) may go.
char* last_byte() {
    return ws.begin + STR_WORKSPACE_SIZE - 1;
}

// Ends the text written from `start` up to `at` and leaves the cursor on its terminator.
char* finish(char* start, char* at) {
    *at = 0;
    ws.cursor = at;
    return start;
}

char* empty_result() {
    char* start = ws.cursor;
    return finish(start, start);
}

char identity(char byte) {
    return byte;
}

char lower_byte(char byte) {
    uint8_t b = static_cast<uint8_t>(byte);
    if ((b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xDF)) b += 0x20;
    return static_cast<char>(b);
}

char upper_byte(char byte) {
    uint8_t b = static_cast<uint8_t>(byte);
    if ((b >= 0x61 && b <= 0x7A) || b >= 0xE0) b -= 0x20;
    return static_cast<char>(b);
}

// Writes at most `count` bytes of `s`, each passed through `map`, at the cursor. Stops at the
// source's terminator, at the cursor's position on entry and at the workspace's last byte.
char* copy_mapped(const char* s, int64_t count, char (*map)(char)) {
    char* start = ws.cursor;
    char* stop = last_byte();
    if (count < stop - start) stop = start + count;
    char* at = start;
    for (const char* p = s; at < stop && *p != 0 && p != start; ++p) *at++ = map(*p);
    return finish(start, at);
}

char* copy_all(const char* s) {
    return copy_mapped(s, INT64_MAX, identity);
}

// Decimal digits of `value` into `out` (at least 12 bytes), with a minus sign when negative.
void format_decimal(int32_t value, char* out) {
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : value;
    char digits[10];
    int32_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *out++ = '-';
    while (n > 0) *out++ = digits[--n];
    *out = 0;
}

// Upper-case hexadecimal digits of the 32-bit pattern into `out` (at least 9 bytes).
void format_hex(uint32_t pattern, char* out) {
    const char* hex = "0123456789ABCDEF";
    char digits[8];
    int32_t n = 0;
    do {
        digits[n++] = hex[pattern & 0xF];
        pattern >>= 4;
    } while (pattern != 0);
    while (n > 0) *out++ = digits[--n];
    *out = 0;
}

bool matches_at(const char* s, const char* pattern) {
    while (*pattern != 0) {
        if (*s != *pattern) return false;
        ++s;
        ++pattern;
    }
    return true;
}

// A copy of `s` with its terminator in a new private-heap block; null when none or no memory.
char* heap_copy(const char* s, size_t length) {
    char* block = static_cast<char*>(heap_alloc(length + 1, false));
    if (block) std::memcpy(block, s, length + 1);
    return block;
}

} // namespace

void str_workspace_init() {
    ws.begin = static_cast<char*>(heap_alloc(STR_WORKSPACE_SIZE, true));
    ws.cursor = ws.begin;
}

char* str_cursor() {
    return ws.cursor;
}

void str_set_cursor(char* mark) {
    // A cursor moved past the last byte (one past a terminator there) stays on the last byte.
    if (reinterpret_cast<uintptr_t>(mark) > reinterpret_cast<uintptr_t>(last_byte())) {
        mark = last_byte();
    }
    ws.cursor = mark;
}

char* str_workspace_begin() {
    return ws.begin;
}

char* str_workspace_end() {
    return ws.begin + STR_WORKSPACE_SIZE;
}

void str_append(const char* s) {
    if (!s) {
        empty_result();
        return;
    }
    copy_all(s);
}

void str_assign(char** variable, char* mark) {
    if (*variable) heap_free(*variable);
    size_t length = static_cast<size_t>(ws.cursor - mark);
    char* block = static_cast<char*>(heap_alloc(length + 1, false));
    *variable = block;
    ws.cursor = mark;
    if (!block) return;
    // The terminator is written rather than copied: after a restore the byte at an unused
    // mark may still hold older text.
    std::memcpy(block, mark, length);
    block[length] = 0;
}

void str_param_copy(char** variable, const char* s) {
    *variable = s ? heap_copy(s, std::strlen(s)) : nullptr;
}

void str_param_free(char** variable) {
    heap_free(*variable);
    *variable = nullptr;
}

char* str_of_int(int32_t value) {
    char text[12];
    format_decimal(value, text);
    return copy_all(text);
}

char* hex_of_int(int32_t value) {
    char text[9];
    format_hex(static_cast<uint32_t>(value), text);
    return copy_all(text);
}

int32_t str_len(const char* s) {
    return s ? static_cast<int32_t>(std::strlen(s)) : 0;
}

int32_t str_asc(const char* s) {
    return s ? static_cast<uint8_t>(s[0]) : 0;
}

char* str_chr(int32_t code) {
    char* start = ws.cursor;
    if (start == last_byte()) return finish(start, start);
    start[0] = static_cast<char>(code & 0xFF);
    return finish(start, start + 1);
}

char* str_mid(const char* s, int32_t start, int32_t length) {
    if (!s) return empty_result();
    if (start < 1) start = 1;
    const char* from = s;
    for (int32_t skip = start - 1; skip > 0; --skip, ++from) {
        if (*from == 0) return empty_result();
    }
    if (length <= 0) return empty_result();
    return copy_mapped(from, length, identity);
}

char* str_left(const char* s, int32_t length) {
    if (!s || length <= 0) return empty_result();
    return copy_mapped(s, length, identity);
}

char* str_right(const char* s, int32_t length) {
    int32_t total = str_len(s);
    int32_t n = length < total ? length : total;
    if (!s || n <= 0) return empty_result();
    return copy_mapped(s + (total - n), n, identity);
}

int32_t str_find(const char* s, const char* pattern, int32_t start) {
    if (!s || !pattern) return 0;
    if (start < 1) start = 1;
    size_t length = std::strlen(s);
    size_t first = static_cast<size_t>(start) - 1;
    if (length < first) return 0;
    for (size_t i = first;; ++i) {
        if (matches_at(s + i, pattern)) return static_cast<int32_t>(i + 1);
        if (s[i] == 0) return 0;
    }
}

char* str_lcase(const char* s) {
    if (!s) return empty_result();
    return copy_mapped(s, INT64_MAX, lower_byte);
}

char* str_ucase(const char* s) {
    if (!s) return empty_result();
    return copy_mapped(s, INT64_MAX, upper_byte);
}

char* str_ltrim(const char* s) {
    if (!s) return empty_result();
    while (*s == ' ') ++s;
    return copy_all(s);
}

char* str_rtrim(const char* s) {
    if (!s) return empty_result();
    const char* end = s + std::strlen(s);
    while (end > s && end[-1] == ' ') --end;
    return copy_mapped(s, end - s, identity);
}

int32_t str_val(const char* s) {
    if (!s) return 0;
    bool negative = s[0] == '-';
    if (negative) ++s;
    uint32_t sum = 0;
    for (; *s != 0; ++s) {
        uint32_t digit = static_cast<uint8_t>(static_cast<uint8_t>(*s) - 0x30);
        sum = sum * 10u + digit;
    }
    if (negative) sum = 0u - sum;
    return static_cast<int32_t>(sum);
}
