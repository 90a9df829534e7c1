// Running vellanor-replay on assets made by the tests: one distinct colour per sprite slot, so
// that each pixel of a dumped frame says which sprite was drawn there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The slot whose test colour a pixel has, or -1 (black, or a colour no slot has).
int32_t slot_of_colour(uint8_t r, uint8_t g, uint8_t b);

struct ReplayFrame {
    int32_t width = 0, height = 0;
    std::vector<int32_t> slots; // slot_of_colour of each pixel, rows top to bottom

    int32_t slot_at(int32_t x, int32_t y) const { return slots[y * width + x]; }
};

struct SlotBox {
    int32_t left = 0, top = 0, right = -1, bottom = -1; // inclusive; empty when right < left
    int32_t pixels = 0;
    bool found() const { return pixels > 0; }
};

// The bounding box of the pixels showing any slot in first..last.
SlotBox find_slots(const ReplayFrame& frame, int32_t first, int32_t last);
inline SlotBox find_slot(const ReplayFrame& frame, int32_t slot) {
    return find_slots(frame, slot, slot);
}

// One line of the tool's output, with the number of presents printed before it.
struct ReplayEvent {
    int32_t after_present;
    std::string kind; // present, sound, message, exit, stopped
    std::string value;
};

// A temporary directory removed with everything in it when the last owner goes.
struct TempDir {
    std::string path;
    ~TempDir();
};

struct ReplayResult {
    std::shared_ptr<TempDir> work; // the script, the dumps and the tool's stderr
    int32_t status = -1;           // the tool's exit code
    std::vector<ReplayEvent> events;
    std::string dump_dir;
    std::string error_output;

    int32_t presents() const;
    // Sound slots played while frame `frame` was drawn (after present frame - 1).
    std::vector<int32_t> sounds_in_frame(int32_t frame) const;
    // Every frame in which `slot` was played.
    std::vector<int32_t> frames_with_sound(int32_t slot) const;
    bool has_line(const std::string& kind, const std::string& value) const;
    ReplayFrame frame(int32_t number) const; // fails the test when the dump is missing
};

// Key holds of a script: `keys` from the first poll after present `from` up to the first poll
// after present `until` (exclusive).
struct KeyHold {
    int32_t from, until;
    std::string key;
};
std::string script_of_holds(const std::vector<KeyHold>& holds);

// The asset folder written once per process; `missing` lists file names left out.
std::string test_assets(const std::vector<std::string>& missing = {});

// Runs the tool. `frames` 0: until the game exits. `dump_list` empty: no frames written.
ReplayResult run_replay(const std::string& script, int32_t frames, const std::string& dump_list,
                        const std::string& data_dir);
