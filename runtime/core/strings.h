// Strings, the string workspace and raw memory access of the command set.
//
// String results are written at the workspace cursor and returned as pointers into the
// workspace; a string expression is built from a mark (a saved cursor) to the cursor. A null
// pointer is the none string and is accepted everywhere.
#pragma once

#include <cstdint>

constexpr int32_t STR_WORKSPACE_SIZE = 5000;

// Allocates the 5000-byte zero-filled workspace from the private heap; cursor at its start.
// Every string operation needs it. Called again (after the heap was destroyed and made anew)
// it starts a fresh workspace, which is how tests reset it.
void str_workspace_init();
// The workspace cursor (the terminator of the text produced last) and its restore.
char* str_cursor();
void str_set_cursor(char* mark);
// The first byte of the workspace and one past its last byte.
char* str_workspace_begin();
char* str_workspace_end();

void str_append(const char* s);
void str_assign(char** variable, char* mark);
void str_param_copy(char** variable, const char* s);
// For all copying operations: text that would run past the workspace is cut so that its
// terminator lands on the workspace's last byte; the cursor never moves beyond that byte.
// str_assign and str_param_copy leave the variable none when the heap has no block for it.

// Frees a procedure's copy made by str_param_copy and sets the variable to none.
void str_param_free(char** variable);

char* str_of_int(int32_t value);
char* hex_of_int(int32_t value);
int32_t str_len(const char* s);
int32_t str_asc(const char* s);
char* str_chr(int32_t code);
char* str_mid(const char* s, int32_t start, int32_t length);
char* str_left(const char* s, int32_t length);
char* str_right(const char* s, int32_t length);
int32_t str_find(const char* s, const char* pattern, int32_t start);
char* str_lcase(const char* s);
char* str_ucase(const char* s);
char* str_ltrim(const char* s);
char* str_rtrim(const char* s);
int32_t str_val(const char* s);

int32_t mem_peek_byte(intptr_t address);
int32_t mem_peek_word(intptr_t address);
int32_t mem_peek_long(intptr_t address);
char* mem_peek_string(intptr_t address);
void mem_poke_byte(intptr_t address, int32_t value);
void mem_poke_word(intptr_t address, int32_t value);
void mem_poke_long(intptr_t address, int32_t value);
int32_t mem_poke_string(intptr_t address, const char* s);
