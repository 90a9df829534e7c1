// The memory family of the command set: reading and writing raw memory by address.
//
// Addresses are used as they are: nothing is tested, and an address that does not point at
// readable or writable memory faults like any bad pointer. Words are 16 bits and longs 32
// bits, in the machine's byte order; neither needs to be aligned.
#pragma once

#include <cstdint>

// The byte at `address`, sign-extended to 32 bits (0xFF reads as -1).
int32_t mem_peek_byte(intptr_t address);
// The 16-bit value at `address`, sign-extended (0xFFFF reads as -1).
int32_t mem_peek_word(intptr_t address);
// The 32-bit value at `address`.
int32_t mem_peek_long(intptr_t address);
// The text at `address`, up to its terminator, copied to the string workspace's cursor as a
// string result (see strings.h); an address of 0 gives the empty string.
char* mem_peek_string(intptr_t address);

// Stores the low 8 bits of `value` at `address`.
void mem_poke_byte(intptr_t address, int32_t value);
// Stores the low 16 bits of `value` at `address`.
void mem_poke_word(intptr_t address, int32_t value);
// Stores the 32 bits of `value` at `address`.
void mem_poke_long(intptr_t address, int32_t value);
// Stores the bytes of `s` and its terminator at `address` (the two may overlap). Returns the
// length of `s`; none stores a single terminator and returns 0.
int32_t mem_poke_string(intptr_t address, const char* s);
