// The keyboard family of the command set: a snapshot of 256 scan codes taken once per poll.
#pragma once

#include <cstdint>

constexpr int32_t DIK_ESCAPE = 1;
constexpr int32_t DIK_SPACE = 57;
constexpr int32_t DIK_UP = 200;
constexpr int32_t DIK_LEFT = 203;
constexpr int32_t DIK_RIGHT = 205;
constexpr int32_t DIK_DOWN = 208;

int32_t keyboard_init();
void keyboard_poll();
int32_t key_down(int32_t scan_code);
void keyboard_release();

// Test hook: back to the state at process start (no device, every key up).
void keyboard_reset();
