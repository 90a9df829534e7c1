// Names shared between the browser host's files: the page's display, keys, focus, sound and
// dialogs.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// web_display.cpp: the canvas and the frame pacing of the page.
bool web_display_open(int32_t width, int32_t height, int32_t depth, const char* title,
                      int32_t refresh_rate);
void web_display_title(const char* title); // the page's title and header say it
void web_display_close();
PlatformWindow* web_display_window();
int32_t web_present(const PlatformImage* back, const PlatformGamma* gamma);
void web_frame_skipped();
void web_display_hold_frame(bool in_front); // a frame of the pause: a frame's wait
bool web_display_restore();

// web_input.cpp: the page's key, focus and visibility events.
void web_input_init();
int32_t web_next_event();
bool web_has_focus();
uint32_t web_focus_losses();
void web_key_state(uint8_t state[PLATFORM_KEY_COUNT]);

// web_audio.cpp: Web Audio output at 44100 Hz, pulled from `pull` by the page, scaled by a gain
// of host_volume_gain's scale.
bool web_audio_open(PlatformAudioPull pull, void* user);
void web_audio_set_gain(int32_t gain);

// web_files.cpp: the file entries, the data folder's files read from the page's bytes.
PlatformFile* web_file_open(const char* path);
int64_t web_file_size(PlatformFile* file);
int64_t web_file_read(PlatformFile* file, int64_t offset, void* buffer, int64_t size);
void web_file_close(PlatformFile* file);

// web_host_keys.cpp: the host's own keys and the settings in force (the player's, with the
// page's stored choices over them). web_host_key_down acts on a key going down (true when it
// toggled the pause, which web_next_event then holds); web_host_keys_presented has the page save
// the picture just presented when a screenshot was asked for; web_host_settings_stored reads the
// page's choices again.
void web_host_configure(const PlatformSettings* settings);
void web_host_settings_stored();
const PlatformSettings& web_host_settings();
bool web_host_key_down(int32_t dik);
bool web_host_paused();
void web_host_keys_presented();

// web_convert.cpp: converts `source` (any depth) through `gamma` (null: identity) into RGBA
// bytes, 4 per pixel, rows `source->width` * 4 bytes apart, alpha opaque.
void web_convert_image(const PlatformImage* source, const PlatformGamma* gamma, uint8_t* rgba);

// web_dialogs.cpp: the requesters as dialogs in the page.
bool web_dialog(const PlatformDialogRequest* request, PlatformDialogReply* reply);
