// Raw memory access by address: bytes, words, longs and strings.
#include "runtime/core/memory.h"

#include "runtime/core/strings.h"

#include <cstring>

// Integer addresses are turned into pointers and read or written directly. Values wider than a
// byte go through memcpy, because dereferencing a misaligned pointer would be undefined.
int32_t mem_peek_byte(intptr_t address) {
    // The signed type does the extension: 0x80 reads as -128.
    return *reinterpret_cast<const int8_t*>(address);
}

int32_t mem_peek_word(intptr_t address) {
    int16_t value;
    std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof value);
    return value;
}

int32_t mem_peek_long(intptr_t address) {
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof value);
    return value;
}

char* mem_peek_string(intptr_t address) {
    // The whole text from its first byte; a null address reads as the none string.
    return str_mid(reinterpret_cast<const char*>(address), 1, INT32_MAX);
}

void mem_poke_byte(intptr_t address, int32_t value) {
    *reinterpret_cast<uint8_t*>(address) = static_cast<uint8_t>(value);
}

void mem_poke_word(intptr_t address, int32_t value) {
    // The cast keeps the value modulo 65536, so 70000 is stored as 4464.
    uint16_t low = static_cast<uint16_t>(value);
    std::memcpy(reinterpret_cast<void*>(address), &low, sizeof low);
}

void mem_poke_long(intptr_t address, int32_t value) {
    std::memcpy(reinterpret_cast<void*>(address), &value, sizeof value);
}

int32_t mem_poke_string(intptr_t address, const char* s) {
    char* to = reinterpret_cast<char*>(address);
    if (!s) {
        *to = 0;
        return 0;
    }
    // The length is taken before the move, which may overwrite `s` when the two overlap.
    size_t length = std::strlen(s);
    std::memmove(to, s, length + 1);
    return static_cast<int32_t>(length);
}
