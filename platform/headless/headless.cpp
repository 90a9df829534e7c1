// The headless host: no window, no sound device, no real time. Frames advance a virtual clock,
// keys, focus and display losses come from a script, and hooks see everything shown or heard.
#include "platform/headless/headless.h"
#include "platform/host_files.h"
#include "platform/host_folders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A window of this host: where it is and the depth of its desktop. The contract's
// PlatformWindow pointers point to these.
struct HeadlessWindow {
    PlatformRect rect;
    int32_t depth;
};

// A handle is the struct's address in another type, so there is no lookup: the pointer must come
// from platform_window_of and its window must still exist.
HeadlessWindow* headless_window_of(PlatformWindow* window) {
    return reinterpret_cast<HeadlessWindow*>(window);
}

PlatformWindow* platform_window_of(HeadlessWindow* window) {
    return reinterpret_cast<PlatformWindow*>(window);
}

constexpr int32_t AUDIO_CHUNK = 1024; // frames pulled at a time

// All that the host remembers sits in this one object, so headless_reset restores every default by
// building it anew. A new field needs its starting value here.
struct HeadlessState {
    HeadlessScript script;
    // Index of the first event not yet applied; it only moves forward until another script is set.
    size_t next_script_event = 0;
    HeadlessHooks hooks{};

    int64_t clock_us = 0;
    int64_t frame_remainder = 0; // Bresenham remainder of the frame period
    int32_t presents = 0;

    bool focused = true;
    uint32_t focus_losses = 0;
    uint8_t keys[PLATFORM_KEY_COUNT] = {};
    std::vector<int32_t> pending_events;

    bool display_open = false;
    bool fail_display = false;
    bool lost = false;
    int32_t refresh_rate = PLATFORM_DEFAULT_REFRESH;
    int32_t restores = 0;
    HeadlessWindow display_window{{0, 0, 0, 0}, 16};
    // Held by pointer because callers keep the addresses as handles: the vector may move its
    // elements when it grows, but the windows stay put.
    std::vector<std::unique_ptr<HeadlessWindow>> windows;

    bool audio_open = false;
    bool fail_audio = false;
    PlatformAudioPull pull = nullptr;
    void* pull_user = nullptr;
    // Counted on the same scale as clock_us, from clock 0, not from the moment the device was
    // opened.
    int64_t audio_frames_pulled = 0;
    bool capture_audio = false;
    std::vector<int16_t> audio;

    std::string data_folder;     // what the game's `data` folder stands for; empty: no stand-in
    std::string settings_folder; // where programs keep their settings; empty: nowhere
    PlatformSettings settings = platform_default_settings();
    PlatformSettingsChanged settings_changed = nullptr;
};

HeadlessState& state() {
    static HeadlessState s;
    return s;
}

void queue_event(int32_t kind) {
    state().pending_events.push_back(kind);
}

// Only a real change counts and queues an event, so losing focus twice in a row is one loss.
void set_focus(bool focused) {
    HeadlessState& s = state();
    if (s.focused == focused) return;
    s.focused = focused;
    if (!focused) ++s.focus_losses;
    queue_event(focused ? PLATFORM_EVENT_FOCUS_GAINED : PLATFORM_EVENT_FOCUS_LOST);
}

// Unlike set_focus this queues an event at every call, even when the display is already lost. The
// loss lasts until a restore succeeds or the display is opened again.
void lose_display() {
    state().lost = true;
    queue_event(PLATFORM_EVENT_DISPLAY_LOST);
}

// Replaces the whole set: a key that was down and is not named here is released.
void hold_keys(const std::vector<uint8_t>& scan_codes) {
    HeadlessState& s = state();
    std::memset(s.keys, 0, sizeof s.keys);
    for (uint8_t code : scan_codes) s.keys[code] = PLATFORM_KEY_DOWN;
}

// Applies every script line whose frame has been reached.
void apply_script() {
    HeadlessState& s = state();
    // Stops at the first event still ahead, which is why frames must never decrease. An event for
    // frame 0 applies before any present, one for frame 3 once three frames have ended. Several
    // events for one frame are applied in one call, in order.
    while (s.next_script_event < s.script.events.size() &&
           s.script.events[s.next_script_event].frame <= s.presents) {
        const HeadlessEvent& event = s.script.events[s.next_script_event++];
        switch (event.kind) {
        case HEADLESS_KEYS:
            hold_keys(event.keys);
            break;
        case HEADLESS_FOCUS_LOST:
            set_focus(false);
            break;
        case HEADLESS_FOCUS_GAINED:
            set_focus(true);
            break;
        case HEADLESS_DISPLAY_LOST:
            lose_display();
            break;
        case HEADLESS_QUIT:
            queue_event(PLATFORM_EVENT_QUIT);
            break;
        }
    }
}

// Pulls the mixer for the audio that the virtual clock says has played by now.
void pump_audio() {
    HeadlessState& s = state();
    if (!s.audio_open || !s.pull) return;
    // Worked out from the whole clock, not summed step by step, so rounding never builds up. At
    // 44100 frames a second and 60 Hz the clock reads 16666, 33333 and 50000 after three presents,
    // the totals due are 734, 1469 and 2205, and the pulls are 734, 735 and 736 frames.
    int64_t due = s.clock_us * PLATFORM_AUDIO_RATE / HEADLESS_COUNTER_FREQUENCY;
    int16_t chunk[AUDIO_CHUNK * 2];
    // A long step is split to fit the buffer: one second of sleep at 44100 frames gives 43 full
    // chunks and a last one of 68.
    while (s.audio_frames_pulled < due) {
        int32_t frames =
            static_cast<int32_t>(std::min<int64_t>(AUDIO_CHUNK, due - s.audio_frames_pulled));
        s.pull(chunk, frames, s.pull_user);
        if (s.capture_audio) s.audio.insert(s.audio.end(), chunk, chunk + frames * 2);
        s.audio_frames_pulled += frames;
    }
}

// Frames and sleeps both move time through here, so the audio pulled never falls behind the clock.
void advance_clock_us(int64_t microseconds) {
    state().clock_us += microseconds;
    pump_audio();
}

// One frame has passed: count it and advance the clock by one refresh period.
void end_frame(const PlatformImage* shown, const PlatformGamma* gamma) {
    HeadlessState& s = state();
    ++s.presents;
    s.frame_remainder += HEADLESS_COUNTER_FREQUENCY;
    // The clock holds whole microseconds, so the part lost in the division is carried to the next
    // frame. At 60 Hz the steps are 16666, 16667 and 16667, with remainders 40, 20 and 0: exactly
    // 50000 for three frames.
    int64_t step = s.frame_remainder / s.refresh_rate;
    s.frame_remainder %= s.refresh_rate;
    advance_clock_us(step);
    // Called last, so the hook finds the frame counted, the clock advanced and the frame's audio
    // already pulled. The picture is null for a skipped frame or a lost display.
    if (s.hooks.present) s.hooks.present(s.presents, shown, gamma, s.hooks.user);
}

bool headless_display_open_entry(int32_t width, int32_t height, int32_t depth, const char*,
                                 int32_t refresh_rate) {
    HeadlessState& s = state();
    if (s.fail_display) return false;
    s.display_open = true;
    s.lost = false;
    // The rate must stay above zero because end_frame divides by it.
    s.refresh_rate = refresh_rate > 0 ? refresh_rate : PLATFORM_DEFAULT_REFRESH;
    // Overwrites the one display window in place, so a handle from an earlier open has the same
    // address and now describes the new display.
    s.display_window = {{0, 0, width, height}, depth};
    return true;
}

// Clears only the flag; the refresh rate stays and still paces skipped and windowed frames.
void headless_display_close() {
    state().display_open = false;
}

PlatformWindow* headless_display_window() {
    HeadlessState& s = state();
    return s.display_open ? platform_window_of(&s.display_window) : nullptr;
}

int32_t headless_present(const PlatformImage* back, const PlatformGamma* gamma) {
    HeadlessState& s = state();
    // A closed display ends no frame: neither the count nor the clock moves.
    if (!s.display_open) return PLATFORM_PRESENT_FAILED;
    // Read before end_frame, whose hooks may lose or restore the display: the answer must match
    // the picture that was handed on.
    bool lost = s.lost;
    end_frame(lost ? nullptr : back, gamma);
    return lost ? PLATFORM_PRESENT_LOST : PLATFORM_PRESENT_OK;
}

// Time goes on although nothing is shown, so a script waiting for a later frame, such as one that
// gives focus back, still gets there.
void headless_frame_skipped() {
    end_frame(nullptr, nullptr);
}

bool headless_display_restore() {
    HeadlessState& s = state();
    // Counted before the check, so attempts with the display closed are included.
    ++s.restores;
    if (!s.display_open) return false;
    s.lost = false;
    return true;
}

PlatformWindow* headless_window_create(const char*, int32_t width, int32_t height) {
    auto window = std::make_unique<HeadlessWindow>();
    // Edges are left, top, right, bottom. A 640 by 480 client area gives 100, 100, 748, 607: 8
    // wider and 27 higher than the client.
    window->rect = {100, 100, 100 + 4 + width + 4, 100 + 23 + height + 4};
    window->depth = 32;
    state().windows.push_back(std::move(window));
    // The local pointer is empty after the move, so the address is taken from the list.
    return platform_window_of(state().windows.back().get());
}

// Frees the window, after which its handle must not be used. A pointer not in the list, null or
// the display window included, changes nothing.
void headless_window_destroy(PlatformWindow* window) {
    auto& windows = state().windows;
    windows.erase(
        std::remove_if(windows.begin(), windows.end(),
                       [window](const auto& w) { return platform_window_of(w.get()) == window; }),
        windows.end());
}

bool headless_window_rect(PlatformWindow* window, PlatformRect* rect) {
    if (!window) return false;
    *rect = headless_window_of(window)->rect;
    return true;
}

int32_t headless_window_depth(PlatformWindow* window) {
    return window ? headless_window_of(window)->depth : 0;
}

void headless_present_windowed(PlatformWindow*, const PlatformImage* back,
                               const PlatformRect* destination, const PlatformGamma* gamma) {
    HeadlessState& s = state();
    // Runs before the frame is counted; end_frame then calls the present hook too, so one windowed
    // present reaches both hooks.
    if (s.hooks.present_windowed) s.hooks.present_windowed(back, destination, s.hooks.user);
    end_frame(back, gamma);
}

// Gives one event per call, oldest first, so the caller repeats until PLATFORM_EVENT_NONE.
int32_t headless_next_event() {
    apply_script();
    auto& pending = state().pending_events;
    if (pending.empty()) return PLATFORM_EVENT_NONE;
    int32_t kind = pending.front();
    pending.erase(pending.begin());
    return kind;
}

bool headless_has_focus() {
    // Each input query applies the script first, so the answer does not depend on which query the
    // program makes first in a frame.
    apply_script();
    return state().focused;
}

uint32_t headless_focus_losses() {
    apply_script();
    return state().focus_losses;
}

void headless_key_state(uint8_t keys[PLATFORM_KEY_COUNT]) {
    apply_script();
    std::memcpy(keys, state().keys, PLATFORM_KEY_COUNT);
}

bool headless_audio_open(PlatformAudioPull pull, void* user) {
    HeadlessState& s = state();
    if (s.fail_audio) return false;
    s.audio_open = true;
    s.pull = pull;
    s.pull_user = user;
    // Starts from the present clock, so time before the opening is not pulled: opened at two
    // seconds with 44100 frames a second, the count begins at 88200.
    s.audio_frames_pulled = s.clock_us * PLATFORM_AUDIO_RATE / HEADLESS_COUNTER_FREQUENCY;
    return true;
}

void headless_audio_started(int32_t slot) {
    HeadlessState& s = state();
    if (s.hooks.sound) s.hooks.sound(slot, s.hooks.user);
}

int32_t headless_message_box(const char* caption, int32_t, const char* text) {
    HeadlessState& s = state();
    const int32_t answer = platform_message_to_stderr(caption, text);
    if (s.hooks.message) s.hooks.message(caption ? caption : "", text ? text : "", s.hooks.user);
    return answer;
}

int64_t headless_counter() {
    return state().clock_us;
}
int64_t headless_frequency() {
    return HEADLESS_COUNTER_FREQUENCY;
}

// Takes no real time. The clock jumps and the audio due is pulled, but no frame is counted, so a
// sleep alone never brings a script event nearer.
void headless_sleep_ms(int32_t milliseconds) {
    if (milliseconds > 0) advance_clock_us(int64_t{milliseconds} * 1000);
}

[[noreturn]] void headless_exit(int32_t code) {
    HeadlessState& s = state();
    if (s.hooks.exit) s.hooks.exit(code, s.hooks.user);
    platform_exit_process(code);
}

// Honours none of the settings (the virtual display and audio are the same whatever was chosen);
// keeps them for headless_settings and the callback for headless_change_settings.
void headless_configure(const PlatformSettings* settings, PlatformSettingsChanged changed) {
    state().settings = *settings;
    state().settings_changed = changed;
}

int32_t headless_settings_folder(const char* program, char* folder, int32_t size) {
    const std::string& base = state().settings_folder;
    // Without a base folder or a program name the answer is 0, with an empty string in the buffer.
    if (base.empty() || !program || !*program) return host_folder_answer("", folder, size);
    return host_folder_answer(base + "/" + program, folder, size);
}

int32_t headless_player_folder(const char* program, char* folder, int32_t size) {
    const std::string& base = state().settings_folder;
    if (base.empty() || !program || !*program) return host_folder_answer("", folder, size);
    return host_folder_answer(base + "/" + program + "/player", folder, size);
}

// A name in the game's `data` folder opens from the stand-in folder when one is set.
PlatformFile* headless_file_open(const char* path) {
    const std::string& folder = state().data_folder;
    constexpr char DATA[] = "data/";
    // Less the terminating zero that sizeof counts: 5 characters.
    constexpr size_t DATA_LENGTH = sizeof DATA - 1;
    std::string name = path ? path : "";
    std::replace(name.begin(), name.end(), '\\', '/');
    // Any other name goes on exactly as it was given, null included; the copy with changed slashes
    // serves only this test, which tells capitals from small letters.
    if (folder.empty() || name.compare(0, DATA_LENGTH, DATA) != 0) return host_file_open(path);
    // With the folder "/tmp/d", the name "data\a.bin" opens "/tmp/d/a.bin".
    return host_file_open((folder + "/" + name.substr(DATA_LENGTH)).c_str());
}

} // namespace

// Left to the contract's defaults: init, the audio lock (one thread), and dialogs (every
// requester answers cancelled).
extern const Platform headless_platform = {
    .name = "headless",
    .description = "deterministic host: no window, no sound device, a virtual clock",
    .configure = headless_configure,
    .settings_folder = headless_settings_folder,
    .player_folder = headless_player_folder,
    .display_open = headless_display_open_entry,
    .display_close = headless_display_close,
    .display_window = headless_display_window,
    .present = headless_present,
    .frame_skipped = headless_frame_skipped,
    .display_restore = headless_display_restore,
    .window_create = headless_window_create,
    .window_destroy = headless_window_destroy,
    .window_rect = headless_window_rect,
    .window_depth = headless_window_depth,
    .present_windowed = headless_present_windowed,
    .next_event = headless_next_event,
    .has_focus = headless_has_focus,
    .focus_losses = headless_focus_losses,
    .key_state = headless_key_state,
    .audio_open = headless_audio_open,
    .audio_started = headless_audio_started,
    .message_box = headless_message_box,
    .counter = headless_counter,
    .frequency = headless_frequency,
    .sleep_ms = headless_sleep_ms,
    .exit = headless_exit,
    .file_open = headless_file_open, // the other file entries: the contract's defaults
};

void headless_reset() {
    HeadlessState& s = state();
    // Destroyed and rebuilt in the same storage, so state() keeps returning a live object. Handles
    // from window_create are dead afterwards, since their windows are freed.
    s.~HeadlessState();
    new (&s) HeadlessState();
}

void headless_set_script(const HeadlessScript& script) {
    state().script = script;
    state().next_script_event = 0;
    // Events already due take effect at once. Frames count from the last reset, not from this
    // call: after 10 presents, everything up to frame 10 applies here. Keys and queued events from
    // before stay.
    apply_script();
}

void headless_set_hooks(const HeadlessHooks& hooks) {
    state().hooks = hooks;
}

void headless_set_data_folder(const char* folder) {
    state().data_folder = folder ? folder : "";
}

void headless_set_settings_folder(const char* folder) {
    state().settings_folder = folder ? folder : "";
}

const PlatformSettings& headless_settings() {
    return state().settings;
}

void headless_change_settings(const PlatformSettings& settings) {
    // Stored before the callback runs, which gets a pointer to the stored copy and finds
    // headless_settings already up to date.
    state().settings = settings;
    if (state().settings_changed) state().settings_changed(&state().settings);
}
void headless_hold_keys(const std::vector<uint8_t>& scan_codes) {
    hold_keys(scan_codes);
}
void headless_set_focus(bool focused) {
    set_focus(focused);
}
void headless_lose_display() {
    lose_display();
}
// The flag holds for every open until it is cleared or the host is reset; a display already open
// stays open.
void headless_fail_display(bool fail) {
    state().fail_display = fail;
}
void headless_fail_audio(bool fail) {
    state().fail_audio = fail;
}

void headless_set_window_rect(PlatformWindow* window, const PlatformRect& rect) {
    if (window) headless_window_of(window)->rect = rect;
}

int32_t headless_present_count() {
    return state().presents;
}
int64_t headless_clock_us() {
    return state().clock_us;
}
bool headless_display_is_open() {
    return state().display_open;
}
int32_t headless_restore_count() {
    return state().restores;
}
// Turning capture off keeps the samples collected so far; what is pulled meanwhile is not added
// later.
void headless_capture_audio(bool on) {
    state().capture_audio = on;
}
// This is the live buffer, which grows as the clock advances, so copy it to keep a fixed stretch.
const std::vector<int16_t>& headless_audio() {
    return state().audio;
}
void headless_clear_audio() {
    // The count of pulled frames is untouched, so the mixer goes on from where it was.
    state().audio.clear();
}
