// The string family of the command set: the string workspace and the operations on strings.
//
// A string is a sequence of bytes (the Windows ANSI code page) ended by a 0 byte; a null
// pointer is the none string, held by every string variable never assigned, and is accepted
// everywhere, as a rule like the empty string. A string variable (char*) owns a block of the
// private heap holding its text.
//
// String results are written at the workspace cursor (the terminator of the text produced
// last): each string-valued operation writes its text there, ends it with a terminator, leaves
// the cursor on that terminator and returns where its text begins, valid until the cursor moves
// back over it. A string expression is built from a mark (a saved cursor) to the cursor:
//   char* mark = str_cursor();
//   str_append("data\\bee"); str_of_int(n); str_append(".bmp");
//   str_assign(&name, mark);          // or use `mark` as a string, then str_set_cursor(mark)
// An operation may take the result of the step just before it as its source. Text that would
// run past the 5000-byte workspace is cut so that its terminator lands on the workspace's last
// byte; the cursor never moves beyond it. No operation reports an error: positions and lengths
// out of range give shorter or empty results as said with each. Not thread-safe: one thread.
#pragma once

#include <cstdint>

constexpr int32_t STR_WORKSPACE_SIZE = 5000;

// Allocates the 5000-byte zero-filled workspace from the private heap; cursor at its start.
// Every string operation needs it (runtime_prologue calls it). Called again, after the heap was
// destroyed and made anew, it starts a fresh workspace, which is how tests reset it.
void str_workspace_init();
// The workspace cursor: the mark of a new expression.
char* str_cursor();
// Moves the cursor back to `mark` (a value str_cursor gave), dropping the text after it.
void str_set_cursor(char* mark);
// The first byte of the workspace and one past its last byte.
char* str_workspace_begin();
char* str_workspace_end();

// Appends `s` at the cursor: the concatenation step. none appends nothing.
void str_append(const char* s);
// Stores the text from `mark` to the cursor into `*variable` (freeing the text it held) and
// moves the cursor back to `mark`. An empty expression gives the empty string, not none. When
// the private heap has no block for the copy the variable is left none.
void str_assign(char** variable, char* mark);
// Gives a procedure's local string variable its own heap copy of the argument `s`; none, or a
// heap without a block for the copy, leaves the variable none.
void str_param_copy(char** variable, const char* s);
// Frees a procedure's copy made by str_param_copy and sets the variable to none.
void str_param_free(char** variable);

// Decimal text of `value`, with a minus sign for negatives.
char* str_of_int(int32_t value);
// Upper-case hexadecimal text of the 32-bit pattern of `value`, no leading zeros (-1 gives
// FFFFFFFF, 0 gives 0).
char* hex_of_int(int32_t value);
// Length in bytes before the terminator; 0 for none.
int32_t str_len(const char* s);
// The first byte as 0..255; 0 for the empty string and none.
int32_t str_asc(const char* s);
// One-byte text of the low 8 bits of `code` (321 gives A). For a low byte of 0 the text is
// empty and the cursor still moves one byte past the result's start.
char* str_chr(int32_t code);
// Up to `length` bytes of `s` from the 1-based position `start` (below 1 counts as 1); empty
// past the end, for a `length` of 0 or below, and for none.
char* str_mid(const char* s, int32_t start, int32_t length);
// The first min(`length`, str_len(s)) bytes; empty for a `length` of 0 or below and for none.
char* str_left(const char* s, int32_t length);
// The last min(`length`, str_len(s)) bytes; empty for a `length` of 0 or below and for none.
char* str_right(const char* s, int32_t length);
// The 1-based position of the first occurrence of `pattern` in `s` at or after `start` (below 1
// counts as 1), comparing bytes exactly; 0 when absent, when `s` is shorter than `start` - 1
// bytes, and when either is none. An empty pattern is found at once, at `start`.
int32_t str_find(const char* s, const char* pattern, int32_t start);
// Lower-case copy: bytes A..Z and 0xC0..0xDF get 0x20 added, all others are kept.
char* str_lcase(const char* s);
// Upper-case copy: bytes a..z and 0xE0..0xFF get 0x20 taken off, all others are kept.
char* str_ucase(const char* s);
// Copy without the leading spaces (0x20 only: tabs stay); empty for none.
char* str_ltrim(const char* s);
// Copy without the trailing spaces (0x20 only); spaces alone give the empty string.
char* str_rtrim(const char* s);
// The decimal value of `s`: a leading minus is the sign, and every other byte counts as its
// 8-bit difference from the digit 0 at its decimal place, wrapping modulo 2^32 (12a gives 169,
// 2147483648 gives -2147483648). 0 for the empty string, a lone minus and none.
int32_t str_val(const char* s);
