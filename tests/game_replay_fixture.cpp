// Test assets with one colour per sprite slot, the replay tool run as a subprocess, and the
// parsing of its output lines and dumped frames.
// Built for POSIX hosts only: it starts the replay tool as a child process.
#include "tests/game_replay_fixture.h"

#include "game/asset_table.h"
#include "tests/support/file_fixtures.h"
#include "tools/common/byte_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A slot's colour in 5-6-5 terms; the 8-bit channels repeat the top bits, so the colour
// survives the display's 16-bit pixels unchanged.
constexpr uint8_t SLOT_BLUE_5 = 17;

// Copies the top three of the five bits into the low end, so 31 becomes 255 and 17 becomes 136 | 4
// = 140. Shifting the result right by 3 gives the input back.
uint8_t expand5(uint32_t v) {
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}
uint8_t expand6(uint32_t v) {
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The slot's high bits go into red and its low four into green, while blue is a fixed mark. Slot
// 22 gives red 2, green 6 * 4 + 2 = 26 and blue 17, which expand to (16, 105, 140). Red starts at
// 1 and has five bits, so slots 0 to 495 get distinct colours. slot_of_colour undoes this packing,
// so the two must change together.
void slot_colour(int32_t slot, uint8_t* r, uint8_t* g, uint8_t* b) {
    *r = expand5(1 + (static_cast<uint32_t>(slot) >> 4));
    *g = expand6((static_cast<uint32_t>(slot) & 15) * 4 + 2);
    *b = expand5(SLOT_BLUE_5);
}

// ASSERT_TRUE needs a void function and returns from this helper alone, so a caller goes on after
// a failed write.
void write_file(const std::string& path, const Bytes& bytes) {
    ASSERT_TRUE(write_bytes(path, bytes)) << "cannot write " << path;
}

// A 24-bit BMP of one solid colour.
Bytes solid_bmp(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
    BmpFile bmp{width, height, 24, {}};
    bmp.pixels.assign(static_cast<size_t>(width) * height,
                      uint32_t{r} << 16 | uint32_t{g} << 8 | b);
    bmp.pad = 0;
    return bmp_file_bytes(bmp);
}

// A short 16-bit stereo PCM sound.
Bytes small_wav(int32_t tone) {
    WavFile wav;
    // The 128 values are 64 left-right pairs. With tone 100 they climb 0, 100, ... 700 and start
    // over.
    for (uint32_t i = 0; i < 64 * 2; ++i) put16(wav.samples, static_cast<uint32_t>(tone * (i % 8)));
    return wav_file_bytes(wav);
}

std::string make_temp_dir(const char* what) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vellanor-" + what + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, hence the writable buffer. A failure
    // is reported as an empty string.
    if (!mkdtemp(pattern.data())) return "";
    return pattern;
}

// A file that cannot be opened gives an empty string, which is how frame() notices a missing dump.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which matters inside a
    // destructor.
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

int32_t slot_of_colour(uint8_t r, uint8_t g, uint8_t b) {
    uint32_t r5 = r >> 3, g6 = g >> 2, b5 = b >> 3;
    // g6 < 2 is tested before the subtraction, which would wrap around in unsigned arithmetic.
    if (b5 != SLOT_BLUE_5 || r5 < 1 || g6 < 2 || (g6 - 2) % 4 != 0) return -1;
    int32_t slot = static_cast<int32_t>(((r5 - 1) << 4) | ((g6 - 2) / 4));
    uint8_t er, eg, eb;
    slot_colour(slot, &er, &eg, &eb);
    // Encoding the slot again rejects near misses: (17, 105, 140) reduces to the same fields as
    // slot 22, but that slot's red is 16, so the answer is -1.
    return (er == r && eg == g && eb == b) ? slot : -1;
}

SlotBox find_slots(const ReplayFrame& frame, int32_t first, int32_t last) {
    // The box starts inside out, so the first matching pixel sets all four edges.
    SlotBox box{frame.width, frame.height, -1, -1, 0};
    for (int32_t y = 0; y < frame.height; ++y) {
        for (int32_t x = 0; x < frame.width; ++x) {
            int32_t slot = frame.slot_at(x, y);
            if (slot < first || slot > last) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
            ++box.pixels;
        }
    }
    // Without a match the edges would still hold the frame's size, so the default empty box
    // replaces them.
    if (box.pixels == 0) box = SlotBox{};
    return box;
}

int32_t ReplayResult::presents() const {
    int32_t count = 0;
    for (const ReplayEvent& e : events) {
        if (e.kind == "present") ++count;
    }
    return count;
}

std::vector<int32_t> ReplayResult::sounds_in_frame(int32_t frame) const {
    std::vector<int32_t> slots;
    for (const ReplayEvent& e : events) {
        // The tool prints a sound before the present that shows its frame: a sound read after one
        // present belongs to frame 2.
        if (e.kind == "sound" && e.after_present == frame - 1) slots.push_back(std::stoi(e.value));
    }
    return slots;
}

std::vector<int32_t> ReplayResult::frames_with_sound(int32_t slot) const {
    std::vector<int32_t> frames;
    for (const ReplayEvent& e : events) {
        // The inverse of sounds_in_frame. A frame appears once per playing, so a sound played
        // twice in it is listed twice.
        if (e.kind == "sound" && std::stoi(e.value) == slot) frames.push_back(e.after_present + 1);
    }
    return frames;
}

bool ReplayResult::has_line(const std::string& kind, const std::string& value) const {
    for (const ReplayEvent& e : events) {
        if (e.kind == kind && e.value == value) return true;
    }
    return false;
}

ReplayFrame ReplayResult::frame(int32_t number) const {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.bmp", number);
    std::string bytes = read_all(dump_dir + name);
    ReplayFrame frame;
    EXPECT_GE(bytes.size(), 54u) << "no dump of frame " << number;
    // ASSERT cannot be used in a function that returns a value, so the check is repeated to leave
    // with a 0 by 0 frame. 54 bytes are the two BMP headers.
    if (bytes.size() < 54) return frame;
    auto u32 = [&](size_t at) {
        // Going through uint8_t keeps bytes of 128 and more from being sign-extended into the
        // higher bits.
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    frame.width = static_cast<int32_t>(u32(18));
    frame.height = static_cast<int32_t>(u32(22));
    uint32_t offset = u32(10);
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    uint32_t row = (static_cast<uint32_t>(frame.width) * 3 + 3) & ~3u;
    EXPECT_GE(bytes.size(), offset + row * frame.height) << "short dump of frame " << number;
    if (bytes.size() < offset + row * frame.height) return ReplayFrame{};
    frame.slots.resize(static_cast<size_t>(frame.width) * frame.height);
    for (int32_t y = 0; y < frame.height; ++y) {
        // The file stores the bottom row first, so row 0 of the frame is read from the last row in
        // the file.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + offset +
                           static_cast<size_t>(frame.height - 1 - y) * row;
        for (int32_t x = 0; x < frame.width; ++x) {
            // Pixels are stored blue, green, red, hence the reversed indices.
            frame.slots[static_cast<size_t>(y) * frame.width + x] =
                slot_of_colour(p[x * 3 + 2], p[x * 3 + 1], p[x * 3]);
        }
    }
    return frame;
}

std::string script_of_holds(const std::vector<KeyHold>& holds) {
    // At each boundary the keys held are those whose holds cover it.
    std::vector<int32_t> points;
    for (const KeyHold& h : holds) {
        points.push_back(h.from);
        points.push_back(h.until);
    }
    std::sort(points.begin(), points.end());
    // One line per present number: when one hold ends where another begins, both changes go into
    // the same line.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::string script;
    for (int32_t point : points) {
        std::string keys;
        for (const KeyHold& h : holds) {
            // Holds {0, 2, space} and {2, 3, right} become the lines "0 space", "2 right" and "3
            // -".
            if (h.from <= point && point < h.until) keys += " " + h.key;
        }
        script += std::to_string(point) + (keys.empty() ? " -" : keys) + "\n";
    }
    return script;
}

std::string test_assets(const std::vector<std::string>& missing) {
    // The key is the list as given, so the same names in another order make a second folder. The
    // folders last until the map is destroyed at process exit.
    static std::map<std::vector<std::string>, TempDir> made;
    auto found = made.find(missing);
    if (found != made.end()) return found->second.path;
    std::string dir = make_temp_dir("assets");
    EXPECT_FALSE(dir.empty()) << "cannot make a temporary directory";
    auto wanted = [&](const std::string& name) {
        return std::find(missing.begin(), missing.end(), name) == missing.end();
    };
    for (const AssetSprite& sprite : asset_sprites()) {
        if (!wanted(sprite.file)) continue;
        uint8_t r, g, b;
        slot_colour(sprite.slot, &r, &g, &b);
        write_file(dir + "/" + sprite.file, solid_bmp(sprite.width, sprite.height, r, g, b));
    }
    const std::vector<std::string> sounds = asset_sound_files();
    for (size_t i = 0; i < sounds.size(); ++i) {
        if (wanted(sounds[i])) write_file(dir + "/" + sounds[i], small_wav(100 * (i + 1)));
    }
    // The path is set on the element inside the map. Copying in a temporary TempDir would delete
    // the folder when that temporary is destroyed.
    made[missing].path = dir;
    return dir;
}

ReplayResult run_replay(const std::string& script, int32_t frames, const std::string& dump_list,
                        const std::string& data_dir) {
    ReplayResult result;
    // Copies of the result share this directory, so dumps stay readable through frame() as long as
    // one copy lives.
    result.work = std::make_shared<TempDir>();
    result.work->path = make_temp_dir("replay");
    const std::string& work = result.work->path;
    EXPECT_FALSE(work.empty());
    write_file(work + "/script.txt", Bytes(script.begin(), script.end()));
    std::string command = std::string(VELLANOR_BUILD_DIR) + "/tools/replay/vellanor-replay" +
                          " --data '" + data_dir + "' --script '" + work + "/script.txt'";
    if (frames > 0) command += " --frames " + std::to_string(frames);
    if (!dump_list.empty()) {
        result.dump_dir = work + "/frames";
        command += " --dump '" + result.dump_dir + "' --dump-frames " + dump_list;
    }
    // popen captures standard output alone; errors go to a file so that they cannot mix with the
    // event lines.
    command += " 2>'" + work + "/stderr.txt'";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    if (!pipe) return result;
    char line[512];
    int32_t presents = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        size_t space = text.find(' ');
        // The event takes the count before its own present is added: "present", "sound 4",
        // "present" get 0, 1 and 1. A line without a space is all kind and has an empty value.
        ReplayEvent event{presents, text.substr(0, space),
                          space == std::string::npos ? "" : text.substr(space + 1)};
        if (event.kind == "present") ++presents;
        result.events.push_back(event);
    }
    int status = pclose(pipe);
    // A tool ended by a signal has no exit code and is reported as -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.error_output = read_all(work + "/stderr.txt");
    return result;
}
