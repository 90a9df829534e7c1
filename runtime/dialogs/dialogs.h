// The standard dialogs of the command set: colour, font, open and save file, folder, printer.
#pragma once

#include <cstdint>

void requesters_init();
int32_t request_colour();
int32_t request_font(const char* face_name, int32_t point_size, int32_t flags);
char* requested_font_name();
int32_t requested_font_size();
int32_t requested_font_colour();
char* request_open_file(const char* title, const char* default_path, const char* pattern,
                        int32_t pattern_index);
char* request_save_file(const char* title, const char* default_path, const char* pattern,
                        int32_t pattern_index);
char* request_folder(const char* title, const char* initial_folder);
int32_t request_printer();
int32_t colour_red(int32_t colour);
int32_t colour_green(int32_t colour);
int32_t colour_blue(int32_t colour);
