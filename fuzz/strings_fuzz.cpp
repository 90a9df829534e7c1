// Fuzzes the string operations: the input is a program of operations on the workspace, with
// the text to work on taken from the input itself. No operation may write outside the workspace.
#include "fuzz/fuzz_support.h"

#include "runtime/core/strings.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A NUL-terminated piece of the input: up to `length` bytes, stopping at a 0 byte.
std::string piece(const uint8_t*& data, size_t& size) {
    if (size == 0) return {};
    size_t length = data[0];
    ++data;
    --size;
    std::string text;
    while (length-- && size) {
        if (*data) text.push_back(static_cast<char>(*data));
        ++data;
        --size;
    }
    return text;
}

int32_t number(const uint8_t*& data, size_t& size) {
    int32_t n = 0;
    for (int i = 0; i < 4 && size; ++i, ++data, --size) n = (n << 8) | *data;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_once();
    char* start = str_cursor();
    static char* variable = nullptr;
    while (size) {
        uint8_t op = data[0];
        ++data;
        --size;
        std::string a = piece(data, size);
        const char* s = (op & 0x80) ? nullptr : a.c_str();
        int32_t n = number(data, size);
        char* mark = str_cursor();
        switch (op % 20) {
        case 0:
            str_append(s);
            break;
        case 1:
            str_of_int(n);
            break;
        case 2:
            hex_of_int(n);
            break;
        case 3:
            str_len(s);
            break;
        case 4:
            str_asc(s);
            break;
        case 5:
            str_chr(n);
            break;
        case 6:
            str_mid(s, n >> 16, static_cast<int16_t>(n));
            break;
        case 7:
            str_left(s, n);
            break;
        case 8:
            str_right(s, n);
            break;
        case 9:
            str_find(s, piece(data, size).c_str(), n);
            break;
        case 10:
            str_lcase(s);
            break;
        case 11:
            str_ucase(s);
            break;
        case 12:
            str_ltrim(s);
            break;
        case 13:
            str_rtrim(s);
            break;
        case 14:
            str_val(s);
            break;
        case 15:
            str_ucase(str_of_int(n));
            break; // a source that ends at the cursor
        case 16:
            str_append(s);
            str_ltrim(mark); // the source ends at the cursor
            break;
        case 17:
            str_assign(&variable, mark);
            break;
        case 18:
            str_append(variable);
            break;
        case 19:
            str_set_cursor(start);
            break;
        }
        char* cursor = str_cursor();
        if (cursor < str_workspace_begin() || cursor >= str_workspace_end()) std::abort();
    }
    str_set_cursor(start);
    return 0;
}
