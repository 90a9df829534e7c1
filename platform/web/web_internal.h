// Names shared between the browser host's files: the page's display, keys, focus, sound and
// dialogs.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// web_display.cpp: the canvas and the frame pacing of the page.
bool web_display_open(int32_t width, int32_t height, int32_t depth, const char* title,
                      int32_t refresh_rate);
void web_display_close();
PlatformWindow* web_display_window();
int32_t web_present(const PlatformImage* back, const PlatformGamma* gamma);
void web_frame_skipped();
bool web_display_restore();

// web_input.cpp: the page's key, focus and visibility events.
void web_input_init();
int32_t web_next_event();
bool web_has_focus();
uint32_t web_focus_losses();
void web_key_state(uint8_t state[PLATFORM_KEY_COUNT]);

// web_audio.cpp: Web Audio output at 44100 Hz, pulled from `pull` by the page.
bool web_audio_open(PlatformAudioPull pull, void* user);

// web_convert.cpp: converts `source` (any depth) through `gamma` (null: identity) into RGBA
// bytes, 4 per pixel, rows `source->width` * 4 bytes apart, alpha opaque.
void web_convert_image(const PlatformImage* source, const PlatformGamma* gamma, uint8_t* rgba);

// web_dialogs.cpp: the requesters as dialogs in the page.
bool web_dialog(const PlatformDialogRequest* request, PlatformDialogReply* reply);
