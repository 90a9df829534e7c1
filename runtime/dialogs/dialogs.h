// The dialogs family of the command set: the message box and the standard requesters (colour,
// font, open and save file, folder, printer), each a modal dialog of the host.
//
// Every call waits until the user closes its dialog. A cancelled dialog, a dialog that cannot be
// shown and a host without dialogs all give the cancel result said with each operation. String
// arguments may be none (a null pointer): a none title keeps the dialog's own title, none for a
// path, folder or face name means no preset. String results are written at the string
// workspace's cursor (see strings.h). A colour value is 0x00BBGGRR: red in the low byte.
#pragma once

#include <cstdint>

// A modal box with `caption` and `text`, owned by the foreground window. `flags` are the
// Windows style bits: 0 is a plain box with an OK button, and the icon bits (0xF0) pick its
// kind: 0x10 an error, 0x30 a warning, 0x40 information. Returns the identifier of the button
// pressed, 1 for OK; a host without boxes writes the caption and text as one line on stderr and
// answers 1.
int32_t message_box(const char* caption, int32_t flags, const char* text);

// Allocates the requesters' 1000-byte file-name buffer from the private heap (runtime_prologue
// calls it); the file requesters need it.
void requesters_init();

// The colour dialog, opening on the colour value 1 and keeping the user's custom colours for
// later calls. Returns the chosen colour value, or -1 (no colour value) when cancelled.
int32_t request_colour();
// The font dialog, preset with `face_name` (at most 31 bytes are used) and `point_size` (0: the
// dialog's default size); `flags` are the dialog's style bits, CF_EFFECTS (0x100) among them to
// offer a colour. Returns 1 when a font was chosen, 0 when cancelled.
int32_t request_font(const char* face_name, int32_t point_size, int32_t flags);
// The face name of the font chosen last, as a string result; empty before any choice.
char* requested_font_name();
// The point size of the font chosen last, truncated (10.5 points give 10); 0 before any choice.
int32_t requested_font_size();
// The colour value of the font chosen last; 0 unless its request_font had CF_EFFECTS.
int32_t requested_font_colour();
// The open-file dialog, for existing files only. `pattern` is the filter list as pairs
// "description|wildcards|description|wildcards" and `pattern_index` picks the pair shown first
// (1-based). `default_path` presets the dialog: the part before its last folder separator (when
// not its first byte) is the folder it opens in, the rest the name shown; otherwise the whole
// text is the name. Paths are cut to 999 bytes. Returns the chosen full path as a string
// result, or the empty string when cancelled.
char* request_open_file(const char* title, const char* default_path, const char* pattern,
                        int32_t pattern_index);
// The save-file dialog, with the arguments and result of request_open_file; it too accepts only
// names of files that exist.
char* request_save_file(const char* title, const char* default_path, const char* pattern,
                        int32_t pattern_index);
// The folder dialog, opening on `initial_folder` when given. Returns the chosen folder with a
// trailing folder separator as a string result (a root already ending in one keeps it), or the
// empty string when cancelled.
char* request_folder(const char* title, const char* initial_folder);
// The printer dialog. Returns 1 when the user confirmed, after writing "Hello N" (N the copy
// count chosen) on stdout; 0 when cancelled. Nothing is printed on the printer.
int32_t request_printer();
// The red, green and blue components 0..255 of a colour value: its low, second and third byte.
int32_t colour_red(int32_t colour);
int32_t colour_green(int32_t colour);
int32_t colour_blue(int32_t colour);
