// The keyboard family of the command set: a snapshot of 256 scan codes taken once per poll.
//
// Keys are DirectInput scan codes 0..255 (DIK_ values). keyboard_init comes first; the first
// keyboard_poll attaches the keyboard to the display window, so it comes after screen_open.
// While the display window is in the background a poll reads nothing and the last snapshot
// stands; after focus returns the keys are fresh from the second poll on.
#pragma once

#include <cstdint>

// The scan codes the game uses.
constexpr int32_t DIK_ESCAPE = 1;
constexpr int32_t DIK_SPACE = 57;
constexpr int32_t DIK_UP = 200;
constexpr int32_t DIK_LEFT = 203;
constexpr int32_t DIK_RIGHT = 205;
constexpr int32_t DIK_DOWN = 208;

// Makes the keyboard ready, every key up until the first poll that reads. Returns 1 when it is
// ready, which every host's keyboard is; 0 would mean the program cannot read keys.
int32_t keyboard_init();
// Reads the state of all 256 keys once, into the snapshot key_down answers from; a key pressed
// and let go since the last poll reads as down once. Does nothing before keyboard_init and
// after keyboard_release.
void keyboard_poll();
// 128 when the key was down at the last poll that read, else 0; 0 for a code outside 0..255.
// Tests between two polls give the same answer whatever the key did meanwhile.
int32_t key_down(int32_t scan_code);
// Releases the keyboard; polls read nothing until keyboard_init again.
void keyboard_release();

// Test hook: back to the state at process start (no device, every key up).
void keyboard_reset();
