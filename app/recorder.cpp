// The recorder and the player: each a Platform record over the chosen peer's. The recorder keeps
// a model of the input the game was handed, the one the headless host gives a script (keys held
// from the first query after a present, focus and its losses, queued events), fed from what the
// peer reports, so that the recording replays to the same frames.
#include "app/recorder.h"

#include "app/game_summary.h"
#include "app/player_files.h"
#include "app/recording.h"
#include "app/scores.h"
#include "platform/host_overlay.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int32_t FAST_FACTOR = 4;
constexpr const char* RECORDING_SUFFIX = ".replay";
constexpr int64_t HEADER_ROOM = 4096; // the most a header and the last line take

// The input as the game was handed it, and where it stands in the script.
struct InputModel {
    int32_t frames;                   // presents so far
    uint8_t keys[PLATFORM_KEY_COUNT]; // held now
    bool focused;                     // as the game is told
    uint32_t losses;                  // focus losses the game was told of
    std::deque<int32_t> events;       // events for the game's next next_event
};

struct RecorderState {
    Platform inner;
    Platform outer;
    AppRecorderOptions options;
    InputModel model;
    std::string lines;  // the script so far
    int32_t quit_frame; // the frame of a quit line written; -1: none
    uint32_t inner_losses;
    int32_t keys_frame; // the frame of the last read of the peer's keys; -1: none yet
    bool playing;       // a game began (space on the instructions) and has not ended
    bool last_caught;
    AppGameSnapshot last; // the game at the last present
    bool warned;
    bool too_long;     // the run's input outgrew a recording: its later games are not recorded
    std::string title; // the game's own title for its display
    int32_t best;      // the table's best score; -1 while the table is empty
    // Tab's table over the picture: the peer's keys read at a present (kept for the game's
    // next read, as the peer's latch would have kept them), whether it shows, its lines, and
    // the picture with it drawn over.
    uint8_t read_at_present[PLATFORM_KEY_COUNT];
    bool tab_down;
    bool table_shown;
    std::vector<std::string> table_lines;
    std::vector<uint8_t> composed;
};

RecorderState& recorder() {
    static RecorderState state{};
    return state;
}

void warn_once(const std::string& why) {
    RecorderState& r = recorder();
    if (r.warned) return;
    r.warned = true;
    std::fprintf(stderr, "vellanor: warning: %s; games are not recorded\n", why.c_str());
}

// One script line; a run whose input would not fit in a recording any more keeps no lines.
void write_line(const char* what) {
    RecorderState& r = recorder();
    if (r.too_long) return;
    r.lines += std::to_string(r.model.frames) + " " + what + "\n";
    if (static_cast<int64_t>(r.lines.size()) + HEADER_ROOM <= APP_RECORDING_MAX) return;
    r.too_long = true;
    std::string().swap(r.lines);
    warn_once("this run's input outgrew a recording (4 MiB)");
}

void model_lose_focus() {
    InputModel& m = recorder().model;
    if (!m.focused) return;
    write_line("focus-lost");
    m.focused = false;
    ++m.losses;
    m.events.push_back(PLATFORM_EVENT_FOCUS_LOST);
}

void model_gain_focus() {
    InputModel& m = recorder().model;
    if (m.focused) return;
    write_line("focus-gained");
    m.focused = true;
    m.events.push_back(PLATFORM_EVENT_FOCUS_GAINED);
}

// The peer's focus and its losses brought into the model.
void follow_focus() {
    RecorderState& r = recorder();
    const uint32_t losses = r.inner.focus_losses();
    const bool focused = r.inner.has_focus();
    for (; r.inner_losses != losses; ++r.inner_losses) {
        model_lose_focus();
        if (r.inner_losses + 1 != losses) model_gain_focus();
    }
    if (focused) {
        model_gain_focus();
    } else {
        model_lose_focus();
    }
}

std::string utc_date() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    gmtime_s(&parts, &now);
#else
    gmtime_r(&now, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// A new name in the replays folder for a game ended at `date`.
std::string free_recording_path(const std::string& folder, const std::string& date,
                                std::string* name) {
    std::error_code error;
    for (int32_t attempt = 0; attempt < 26; ++attempt) {
        *name = app_recording_name(date, attempt);
        const std::string path = utf8_string(utf8_path(folder) / *name);
        if (!fs::exists(fs::symlink_status(utf8_path(path), error))) return path;
    }
    return "";
}

// The display's title: the game's, with the best score of the table when there is one.
std::string display_title() {
    const RecorderState& r = recorder();
    if (r.best < 0) return r.title;
    return r.title + " - best " + std::to_string(r.best);
}

int32_t best_score(const std::string& scores_path) {
    std::vector<AppScore> table;
    app_read_scores_file(scores_path, &table);
    return table.empty() ? -1 : table[0].score;
}

// The table as the overlay draws it: a heading, then one line a game.
void build_table_lines(const std::string& scores_path) {
    RecorderState& r = recorder();
    std::vector<AppScore> table;
    app_read_scores_file(scores_path, &table);
    r.table_lines = {"BEST GAMES   SCORE  LEVEL  DATE"};
    for (size_t i = 0; i < table.size(); ++i) {
        const AppScore& e = table[i];
        const std::string day = e.date.substr(0, 10) + " " + e.date.substr(11, 5);
        char line[64];
        std::snprintf(line, sizeof line, "        %2d  %6d  %5d  %s", static_cast<int>(i + 1),
                      static_cast<int>(e.score), static_cast<int>(e.level), day.c_str());
        r.table_lines.push_back(line);
    }
    if (table.empty()) r.table_lines.push_back("NO GAMES YET");
    r.table_lines.push_back("TAB HIDES THE TABLE");
}

// The game ended at present `frames` as `snapshot` shows it: its recording written, its score
// put into the table, the old recordings let go.
void finish_game(int32_t frames, const AppGameSnapshot& snapshot) {
    RecorderState& r = recorder();
    r.playing = false;
    const AppGameSummary summary = app_summary_of(snapshot);
    AppRecordingHeader header{
        APP_RECORDING_VERSION, r.options.program, r.options.peer, utc_date(), frames,
        summary.score,         summary.level,     summary.state};
    std::string text = app_format_recording_header(header) + r.lines;
    if (r.quit_frame != frames) text += std::to_string(frames) + " quit\n";
    std::string error;
    if (r.too_long) text.clear();
    if (!r.options.record_path.empty() && !text.empty()) {
        const std::string target = app_player_file_target(r.options.record_path);
        if (!app_replace_player_file(target, text, &error)) {
            std::fprintf(stderr, "vellanor: warning: %s\n", error.c_str());
        }
        r.options.record_path.clear();
    }
    std::string name = "-";
    if (!r.options.replays_folder.empty() && !text.empty()) {
        const std::string path = free_recording_path(r.options.replays_folder, header.date, &name);
        if (path.empty() || !app_replace_player_file(path, text, &error)) {
            warn_once(path.empty() ? "no free name in " + r.options.replays_folder : error);
            name = "-";
        }
    }
    const AppScore entry{summary.score, summary.level, header.date, frames, name};
    if (app_add_score(r.options.scores_path, entry, &error) < 0 && !error.empty()) {
        std::fprintf(stderr, "vellanor: warning: %s\n", error.c_str());
    }
    if (!r.options.replays_folder.empty()) {
        app_prune_recordings(r.options.replays_folder, r.options.scores_path, APP_RECORDINGS_KEPT);
    }
    build_table_lines(r.options.scores_path);
    const int32_t best = best_score(r.options.scores_path);
    if (best != r.best) {
        r.best = best;
        r.inner.display_title(display_title().c_str());
    }
}

// --- the recorder's entries ---

bool recorder_display_open(int32_t width, int32_t height, int32_t depth, const char* title,
                           int32_t refresh_rate) {
    RecorderState& r = recorder();
    r.title = title ? title : "";
    return r.inner.display_open(width, height, depth, display_title().c_str(), refresh_rate);
}

int32_t recorder_next_event() {
    RecorderState& r = recorder();
    for (int32_t event = r.inner.next_event(); event != PLATFORM_EVENT_NONE;
         event = r.inner.next_event()) {
        if (event == PLATFORM_EVENT_FOCUS_LOST || event == PLATFORM_EVENT_FOCUS_GAINED) {
            follow_focus();
        } else if (event == PLATFORM_EVENT_DISPLAY_LOST) {
            write_line("display-lost");
            r.model.events.push_back(event);
        } else if (event == PLATFORM_EVENT_QUIT) {
            write_line("quit");
            r.quit_frame = r.model.frames;
            r.model.events.push_back(event);
        }
    }
    if (r.model.events.empty()) return PLATFORM_EVENT_NONE;
    const int32_t event = r.model.events.front();
    r.model.events.pop_front();
    return event;
}

bool recorder_has_focus() {
    follow_focus();
    return recorder().model.focused;
}

uint32_t recorder_focus_losses() {
    follow_focus();
    return recorder().model.losses;
}

// Tab pressed shows the table or hides it again.
void table_key_seen(bool tab) {
    RecorderState& r = recorder();
    if (tab && !r.tab_down) r.table_shown = !r.table_shown;
    r.tab_down = tab;
}

void recorder_key_state(uint8_t state[PLATFORM_KEY_COUNT]) {
    RecorderState& r = recorder();
    // A script changes the keys once a frame, at its first read: a second read in the same
    // frame (the game leaving a screen polls again before its next present) gets the same keys,
    // and the peer keeps what changed meanwhile for the next frame's read.
    if (r.keys_frame == r.model.frames) {
        std::memcpy(state, r.model.keys, PLATFORM_KEY_COUNT);
        return;
    }
    r.keys_frame = r.model.frames;
    uint8_t keys[PLATFORM_KEY_COUNT];
    r.inner.key_state(keys);
    for (int32_t code = 0; code < PLATFORM_KEY_COUNT; ++code) {
        const bool down = (keys[code] | r.read_at_present[code]) & PLATFORM_KEY_DOWN;
        keys[code] = down ? PLATFORM_KEY_DOWN : 0;
    }
    std::memset(r.read_at_present, 0, sizeof r.read_at_present);
    if (r.options.table_key) {
        // The host's key: the game never sees it. A quick tap this read took from the peer (a
        // peer that latches taps gives each to one read) counts for the table too.
        table_key_seen(keys[SCAN_TAB] & PLATFORM_KEY_DOWN);
        keys[SCAN_TAB] = 0;
    }
    if (std::memcmp(keys, r.model.keys, sizeof keys) != 0) {
        std::string down;
        for (int32_t code = 0; code < PLATFORM_KEY_COUNT; ++code) {
            if (keys[code]) down += (down.empty() ? "" : " ") + std::to_string(code);
        }
        write_line(down.empty() ? "-" : down.c_str());
        std::memcpy(r.model.keys, keys, sizeof keys);
    }
    // Space read on the instructions starts a game.
    if (!r.playing && (r.model.keys[SCAN_SPACE] & PLATFORM_KEY_DOWN)) r.playing = true;
    std::memcpy(state, r.model.keys, PLATFORM_KEY_COUNT);
}

// One present counted: a game over that has just given way to the instructions ends its game at
// the present before this one.
void recorder_frame(const PlatformImage* shown) {
    RecorderState& r = recorder();
    ++r.model.frames;
    const bool caught = app_game_caught();
    if (r.playing && r.last_caught && !caught) finish_game(r.model.frames - 1, r.last);
    r.last_caught = caught;
    app_snapshot_game(&r.last, shown);
}

// Tab, read at each present (the game may not read the keys for many frames) and at the game's
// reads.
void follow_table_key() {
    RecorderState& r = recorder();
    uint8_t keys[PLATFORM_KEY_COUNT];
    r.inner.key_state(keys);
    for (int32_t code = 0; code < PLATFORM_KEY_COUNT; ++code) r.read_at_present[code] |= keys[code];
    table_key_seen(keys[SCAN_TAB] & PLATFORM_KEY_DOWN);
}

// The picture with the table drawn over it, in a copy: the game's own frame stays as it is.
PlatformImage with_table(const PlatformImage& back) {
    RecorderState& r = recorder();
    const int32_t row = back.width * (back.depth / 8);
    r.composed.resize(static_cast<size_t>(row) * static_cast<size_t>(back.height));
    for (int32_t y = 0; y < back.height; ++y) {
        std::memcpy(r.composed.data() + static_cast<size_t>(row) * static_cast<size_t>(y),
                    back.pixels + static_cast<ptrdiff_t>(y) * back.pitch, static_cast<size_t>(row));
    }
    const PlatformImage copy{r.composed.data(), back.width, back.height, row, back.depth};
    std::vector<const char*> lines;
    for (const std::string& line : r.table_lines) lines.push_back(line.c_str());
    host_overlay_draw_lines(copy, lines.data(), static_cast<int32_t>(lines.size()));
    return copy;
}

int32_t recorder_present(const PlatformImage* back, const PlatformGamma* gamma) {
    RecorderState& r = recorder();
    if (r.options.table_key) follow_table_key();
    const bool table = r.table_shown && back && back->pixels && back->width > 0;
    const PlatformImage shown = table ? with_table(*back) : PlatformImage{};
    const int32_t result = r.inner.present(table ? &shown : back, gamma);
    recorder_frame(result == PLATFORM_PRESENT_LOST ? nullptr : back);
    return result;
}

void recorder_frame_skipped() {
    recorder().inner.frame_skipped();
    recorder_frame(nullptr);
}

// Escape or the window closing ends a game in play at the last present.
void recorder_exit(int32_t code) {
    RecorderState& r = recorder();
    if (r.playing) finish_game(r.model.frames, r.last);
    r.inner.exit(code);
}

// --- the player's entries ---

struct PlayerState {
    Platform inner;
    Platform outer;
    HeadlessScript script;
    size_t next;
    int32_t last_frame;
    InputModel model;
    bool paused;
    bool host_pauses; // P is the host's: its pause holds the game in its own pump
    bool fast;
    uint8_t controls[PLATFORM_KEY_COUNT]; // the player's keys at the last look
};

PlayerState& player() {
    static PlayerState state{};
    return state;
}

// Every script line whose frame has been reached, as the headless host applies them.
void player_apply() {
    PlayerState& p = player();
    InputModel& m = p.model;
    while (p.next < p.script.events.size() && p.script.events[p.next].frame <= m.frames) {
        const HeadlessEvent& event = p.script.events[p.next++];
        if (event.kind == HEADLESS_KEYS) {
            std::memset(m.keys, 0, sizeof m.keys);
            for (uint8_t code : event.keys) m.keys[code] = PLATFORM_KEY_DOWN;
        } else if (event.kind == HEADLESS_FOCUS_LOST && m.focused) {
            m.focused = false;
            ++m.losses;
            m.events.push_back(PLATFORM_EVENT_FOCUS_LOST);
        } else if (event.kind == HEADLESS_FOCUS_GAINED && !m.focused) {
            m.focused = true;
            m.events.push_back(PLATFORM_EVENT_FOCUS_GAINED);
        } else if (event.kind == HEADLESS_DISPLAY_LOST) {
            m.events.push_back(PLATFORM_EVENT_DISPLAY_LOST);
        } else if (event.kind == HEADLESS_QUIT) {
            m.events.push_back(PLATFORM_EVENT_QUIT);
        }
    }
}

// The peer's events: only the window closing reaches the game.
void player_pump_inner() {
    PlayerState& p = player();
    for (int32_t event = p.inner.next_event(); event != PLATFORM_EVENT_NONE;
         event = p.inner.next_event()) {
        if (event == PLATFORM_EVENT_QUIT) p.inner.exit(0);
    }
}

// Whether the player's key went down since the last look.
bool pressed(const uint8_t* now, uint8_t code) {
    return (now[code] & PLATFORM_KEY_DOWN) && !(player().controls[code] & PLATFORM_KEY_DOWN);
}

// The player's keys: P, F and Escape; never handed to the game.
void player_controls() {
    PlayerState& p = player();
    uint8_t now[PLATFORM_KEY_COUNT];
    p.inner.key_state(now);
    if (pressed(now, SCAN_ESCAPE)) p.inner.exit(0);
    if (!p.host_pauses && pressed(now, SCAN_P)) p.paused = !p.paused;
    if (pressed(now, SCAN_F)) p.fast = !p.fast;
    std::memcpy(p.controls, now, sizeof now);
}

int32_t player_next_event() {
    player_pump_inner();
    player_apply();
    InputModel& m = player().model;
    if (m.events.empty()) return PLATFORM_EVENT_NONE;
    const int32_t event = m.events.front();
    m.events.pop_front();
    return event;
}

bool player_has_focus() {
    player_apply();
    return player().model.focused;
}

uint32_t player_focus_losses() {
    player_apply();
    return player().model.losses;
}

void player_key_state(uint8_t state[PLATFORM_KEY_COUNT]) {
    player_apply();
    std::memcpy(state, player().model.keys, PLATFORM_KEY_COUNT);
}

int32_t player_present(const PlatformImage* back, const PlatformGamma* gamma) {
    PlayerState& p = player();
    ++p.model.frames;
    int32_t result = PLATFORM_PRESENT_OK;
    if (!p.fast || p.model.frames % FAST_FACTOR == 0) result = p.inner.present(back, gamma);
    player_controls();
    while (p.paused) {
        p.inner.present(back, gamma);
        player_pump_inner();
        player_controls();
    }
    return result;
}

void player_frame_skipped() {
    PlayerState& p = player();
    ++p.model.frames;
    if (!p.fast || p.model.frames % FAST_FACTOR == 0) p.inner.frame_skipped();
    player_controls();
}

void player_sleep_ms(int32_t milliseconds) {
    player().inner.sleep_ms(player().fast ? milliseconds / FAST_FACTOR : milliseconds);
}

} // namespace

std::string app_recording_name(const std::string& date, int32_t attempt) {
    std::string digits;
    for (char c : date) {
        if (c >= '0' && c <= '9') digits += c;
        if (digits.size() == 8 && c == 'T') digits += '-';
    }
    if (digits.size() != 15) digits = "game";
    // A letter after the seconds keeps the names in the order of the games: b sorts after '.'.
    if (attempt > 0) digits += static_cast<char>('a' + std::min(attempt, 25));
    return digits + RECORDING_SUFFIX;
}

void app_prune_recordings(const std::string& folder, const std::string& scores_path, int32_t kept) {
    std::error_code error;
    std::vector<std::string> names;
    for (fs::directory_iterator it(utf8_path(folder), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = utf8_string(it->path().filename());
        if (name.size() > std::strlen(RECORDING_SUFFIX) &&
            name.compare(name.size() - std::strlen(RECORDING_SUFFIX), std::string::npos,
                         RECORDING_SUFFIX) == 0 &&
            it->is_regular_file(error)) {
            names.push_back(name);
        }
    }
    if (names.size() <= static_cast<size_t>(kept)) return;
    std::sort(names.begin(), names.end());
    std::vector<AppScore> table;
    app_read_scores_file(scores_path, &table);
    for (size_t i = 0; i + static_cast<size_t>(kept) < names.size(); ++i) {
        const bool in_table = std::any_of(table.begin(), table.end(), [&](const AppScore& entry) {
            return entry.recording == names[i];
        });
        if (!in_table) fs::remove(utf8_path(folder) / utf8_path(names[i]), error);
    }
}

void app_recorder_start(const AppRecorderOptions& options) {
    RecorderState& r = recorder();
    r.inner = *platform();
    r.options = options;
    r.model = InputModel{0, {}, true, 0, {}};
    r.quit_frame = -1;
    r.keys_frame = -1;
    r.inner_losses = r.inner.focus_losses();
    r.best = best_score(options.scores_path);
    build_table_lines(options.scores_path);
    r.outer = r.inner;
    r.outer.display_open = recorder_display_open;
    r.outer.next_event = recorder_next_event;
    r.outer.has_focus = recorder_has_focus;
    r.outer.focus_losses = recorder_focus_losses;
    r.outer.key_state = recorder_key_state;
    r.outer.present = recorder_present;
    r.outer.frame_skipped = recorder_frame_skipped;
    r.outer.exit = recorder_exit;
    platform_use(&r.outer);
}

bool app_player_start(const std::string& path, const std::string& program, bool host_pauses,
                      std::string* error) {
    PlayerState& p = player();
    p.host_pauses = host_pauses;
    AppRecordingHeader header;
    const int32_t read = app_read_recording(path, &header, &p.script, error);
    if (read != APP_RECORDING_OK) return false;
    if (header.program != program) {
        *error = "a recording made by Vellanor " + header.program + ", which this Vellanor " +
                 program + " does not play";
        return false;
    }
    p.inner = *platform();
    p.model = InputModel{0, {}, true, 0, {}};
    p.next = 0;
    player_apply();
    p.outer = p.inner;
    p.outer.next_event = player_next_event;
    p.outer.has_focus = player_has_focus;
    p.outer.focus_losses = player_focus_losses;
    p.outer.key_state = player_key_state;
    p.outer.present = player_present;
    p.outer.frame_skipped = player_frame_skipped;
    p.outer.sleep_ms = player_sleep_ms;
    platform_use(&p.outer);
    return true;
}
