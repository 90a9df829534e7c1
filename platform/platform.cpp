// The table of peers compiled in, the choice among them by name, the contract's defaults and
// the file root.
#include "platform/platform.h"
#include "platform/host_files.h"
#include "platform/mixer_sounds.h"
#include "platform/platform_peers.h" // generated: PLATFORM_PEERS, the peers compiled in
#include "platform/portable_heap.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// --- the defaults of entries a peer leaves null ---

bool default_init() {
    return true;
}

void default_configure(const PlatformSettings*, PlatformSettingsChanged) {}

// Answers 0 and leaves the caller's buffer unwritten, so the buffer must not be read after a 0.
int32_t default_executable_folder(char*, int32_t) {
    return 0;
}

int32_t default_settings_folder(const char*, char*, int32_t) {
    return 0;
}

void default_program_icon(const uint32_t*, int32_t) {}

bool default_display_open(int32_t, int32_t, int32_t, const char*, int32_t) {
    return false;
}

void default_nothing() {}

void default_display_title(const char*) {}

PlatformWindow* default_display_window() {
    return nullptr;
}

int32_t default_present(const PlatformImage*, const PlatformGamma*) {
    return PLATFORM_PRESENT_FAILED;
}

bool default_display_restore() {
    return false;
}

PlatformWindow* default_window_create(const char*, int32_t, int32_t) {
    return nullptr;
}

void default_window_destroy(PlatformWindow*) {}

bool default_window_rect(PlatformWindow*, PlatformRect*) {
    return false;
}

int32_t default_window_depth(PlatformWindow*) {
    return 0;
}

void default_present_windowed(PlatformWindow*, const PlatformImage*, const PlatformRect*,
                              const PlatformGamma*) {}

int32_t default_next_event() {
    return PLATFORM_EVENT_NONE;
}

// A peer that doesn't track focus counts as always focused, which agrees with default_focus_losses
// staying at 0.
bool default_has_focus() {
    return true;
}

uint32_t default_focus_losses() {
    return 0;
}

// The array parameter is really a pointer, so the length comes from PLATFORM_KEY_COUNT; sizeof
// state would give the pointer's size.
void default_key_state(uint8_t state[PLATFORM_KEY_COUNT]) {
    std::memset(state, 0, PLATFORM_KEY_COUNT);
}

bool default_audio_open(PlatformAudioPull, void*) {
    return false;
}

void default_audio_started(int32_t) {}

// Nobody is asked anything: the middle argument is ignored and the answer is PLATFORM_IDOK
// whatever the box offered.
int32_t default_message_box(const char* caption, int32_t, const char* text) {
    return platform_message_to_stderr(caption, text);
}

// The steady clock doesn't jump when the system time is set, so differences between two readings
// stay usable as durations.
int64_t default_counter() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

int64_t default_frequency() {
    return 1000000000;
}

void default_sleep_ms(int32_t milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void default_exit(int32_t code) {
    platform_exit_process(code);
}

const char* default_command_line() {
    return nullptr;
}

bool default_dialog(const PlatformDialogRequest*, PlatformDialogReply*) {
    return false;
}

// Both parameters deduce the same function pointer type, so a default whose signature differs from
// its entry fails to compile.
template <typename Entry> void fill(Entry& entry, Entry fallback) {
    if (!entry) entry = fallback;
}

// The peer's record with every null entry replaced by its default.
Platform with_defaults(const Platform& peer) {
    // Works on a copy, so the peer's own record keeps its null entries.
    Platform p = peer;
    fill(p.init, default_init);
    fill(p.configure, default_configure);
    fill(p.executable_folder, default_executable_folder);
    fill(p.settings_folder, default_settings_folder);
    fill(p.player_folder, default_settings_folder);
    fill(p.program_icon, default_program_icon);
    fill(p.display_open, default_display_open);
    fill(p.display_title, default_display_title);
    fill(p.display_close, default_nothing);
    fill(p.display_window, default_display_window);
    fill(p.present, default_present);
    fill(p.frame_skipped, default_nothing);
    fill(p.display_restore, default_display_restore);
    fill(p.window_create, default_window_create);
    fill(p.window_destroy, default_window_destroy);
    fill(p.window_rect, default_window_rect);
    fill(p.window_depth, default_window_depth);
    fill(p.present_windowed, default_present_windowed);
    fill(p.next_event, default_next_event);
    fill(p.has_focus, default_has_focus);
    fill(p.focus_losses, default_focus_losses);
    fill(p.key_state, default_key_state);
    fill(p.audio_open, default_audio_open);
    fill(p.audio_lock, default_nothing);
    fill(p.audio_unlock, default_nothing);
    fill(p.audio_started, default_audio_started);
    // Each entry is filled singly. A peer that brings its own sound_buffer_create but not the rest
    // would have its PlatformSound handed to the mixer's lock, play and release, so the group
    // should be replaced as a whole. The heap and file entries below call for the same care.
    fill(p.sound_device_open, mixer_sound_device_open);
    fill(p.sound_buffer_create, mixer_sound_create);
    fill(p.sound_buffer_lock, mixer_sound_lock);
    fill(p.sound_buffer_unlock, mixer_sound_unlock);
    fill(p.sound_buffer_play, mixer_sound_play);
    fill(p.sound_buffer_stop, mixer_sound_stop);
    fill(p.sound_buffer_release, mixer_sound_release);
    fill(p.heap_open, portable_heap_open);
    fill(p.heap_block, portable_heap_block);
    fill(p.heap_block_size, portable_heap_block_size);
    fill(p.heap_block_free, portable_heap_block_free);
    fill(p.heap_close, portable_heap_close);
    fill(p.command_line, default_command_line);
    fill(p.message_box, default_message_box);
    fill(p.counter, default_counter);
    fill(p.frequency, default_frequency);
    fill(p.sleep_ms, default_sleep_ms);
    fill(p.exit, default_exit);
    fill(p.dialog, default_dialog);
    fill(p.file_open, host_file_open);
    fill(p.file_size, host_file_size);
    fill(p.file_read, host_file_read);
    fill(p.file_close, host_file_close);
    return p;
}

// The filled copy is what callers of platform() use; the peer pointer only records that a choice
// was made.
struct Selection {
    const Platform* peer; // null until the first platform() or platform_select
    Platform filled;
};

// A static inside the function is built on first use, so a call from another file's static
// initialiser finds it ready, with peer null.
Selection& selection() {
    static Selection s{};
    return s;
}

std::string& file_root() {
    static std::string root;
    return root;
}

// Overwrites the one record in place and without a lock, so a choice belongs before other threads
// use the table. The peer must not be null, as it is dereferenced here.
void choose(const Platform* peer) {
    Selection& s = selection();
    s.peer = peer;
    s.filled = with_defaults(*peer);
}

} // namespace

// The braces zero every field; those set below are the ones whose default isn't zero. A
// window_display of -1 is a number that picture_window_display passes over.
PlatformSettings platform_default_settings() {
    PlatformSettings s{};
    s.start_mode = PLATFORM_START_DEFAULT;
    s.window_x = PLATFORM_NO_PLACE;
    s.window_y = PLATFORM_NO_PLACE;
    s.window_display = -1;
    s.volume = PLATFORM_VOLUME_MAX;
    s.extra_keys = true;
    s.record = true;
    return s;
}

const Platform* platform() {
    // Without a choice the first peer is taken, once: a static's initialisation waits for the
    // thread that runs it, so threads whose first calls meet never see a half-filled record.
    static const bool defaulted = [] {
        // An earlier platform_select or platform_use is kept. Otherwise the order of
        // PLATFORM_PEERS decides, and the list needs at least one peer.
        if (!selection().peer) choose(PLATFORM_PEERS[0]);
        return true;
    }();
    (void)defaulted;
    // The address is the same for every choice, so a pointer obtained earlier shows the new peer's
    // entries after a later choice.
    return &selection().filled;
}

// The list ends at a null pointer. Names must match exactly, case included, and an unknown name
// leaves the former choice in force.
bool platform_select(const char* name) {
    for (const Platform* const* p = PLATFORM_PEERS; *p; ++p) {
        if (std::strcmp((*p)->name, name) == 0) {
            choose(*p);
            return true;
        }
    }
    return false;
}

// Takes a record that need not be in PLATFORM_PEERS. Its entries are copied now, so changing the
// record afterwards has no effect until it is chosen again.
void platform_use(const Platform* peer) {
    choose(peer);
}

// Copies the text, so the caller may free its own; null gives the empty root.
void platform_set_file_root(const char* folder) {
    file_root() = folder ? folder : "";
}

// The pointer belongs to the stored string and may dangle after the next platform_set_file_root.
const char* platform_file_root() {
    return file_root().c_str();
}

// Null becomes an empty string because printing null through %s is undefined.
int32_t platform_message_to_stderr(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    return PLATFORM_IDOK;
}

// Flushes first, so the output is out even if an exit handler or a static's destructor then hangs.
// Destructors of local objects on the stack don't run.
void platform_exit_process(int32_t code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}
