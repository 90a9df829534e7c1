// The platform's file entries, and the loaders and the game on files that are not regular files:
// a FIFO or a folder in place of a BMP or a WAV is refused at once, a huge file is read only as
// far as its header says.
// Built for POSIX hosts only: it makes FIFOs and reads /proc.
#include "platform/headless/headless.h"
#include "platform/host_files.h"
#include "platform/platform.h"
#include "runtime/sound/sound.h"
#include "tests/game_replay_fixture.h"
#include "tests/screen_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace screen_fixture;

namespace {

namespace fs = std::filesystem;

// How long a case may wait on a FIFO before the guard ends the wait: only a stuck case ever
// gets there.
constexpr auto STUCK_AFTER = std::chrono::seconds(60);

// A FIFO at `path` for the length of a case. Should the code under test block opening or
// reading it, the guard opens its writing end once STUCK_AFTER has passed and closes it again,
// which lets the blocked call return, and the case fails instead of hanging.
class FifoGuard {
  public:
    explicit FifoGuard(std::string path) : path_(std::move(path)) {
        // The outcome is kept for made(), which a test asserts before it relies on the FIFO.
        // mkfifo fails when the name is already taken.
        made_ = mkfifo(path_.c_str(), 0600) == 0;
        // Started in the body, when every member watch() uses is already built. It runs even if
        // mkfifo failed, so the destructor can join without a check.
        watcher_ = std::thread([this] { watch(); });
    }
    ~FifoGuard() {
        {
            // Setting the flag under the mutex means the watcher cannot miss it between testing
            // done_ and going to sleep. The inner block releases the lock before the join: the
            // watcher needs the mutex to wake, so joining with it held would deadlock.
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        watcher_.join();
        unlink(path_.c_str());
    }
    bool made() const { return made_; }
    bool stuck() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return stuck_;
    }

  private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done_) {
            // True means done_ was set and the guard is going away; false means the whole wait
            // passed with the case still running. The mutex is free during the wait, so stuck()
            // does not block on it.
            if (changed_.wait_for(lock, STUCK_AFTER, [this] { return done_; })) return;
            // A non-blocking open for writing succeeds only if some reader has the FIFO open or is
            // blocked opening it, so a descriptor proves that the code under test got stuck. With
            // no reader it fails at once, and the loop waits another round.
            const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                stuck_ = true;
                // Closing the only writer gives a blocked read its end of file. The loop then goes
                // on, so a later open that blocks is released too.
                close(writer);
            }
        }
    }

    std::string path_;
    bool made_ = false;
    // Guards done_ and stuck_, which the test's thread and the watcher share; mutable so that the
    // const stuck() can lock it.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    bool stuck_ = false;
    std::thread watcher_;
};

std::string fresh_folder(const std::string& what) {
    // The process id keeps test processes running side by side apart, and clearing the folder
    // first removes what an earlier run with the same id left.
    const fs::path folder =
        fs::path(testing::TempDir()) / ("vellanor-files-" + what + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

// Each byte holds its own offset (modulo 256), so a value read back tells where in the file it
// came from.
std::vector<uint8_t> bytes_0_to(int32_t count) {
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(i));
    return bytes;
}

// --- the entries ---

struct FileEntries {
    // One set of file functions as plain pointers, so that the same cases run on the host's
    // entries and on the stdio ones.
    const char* name;
    PlatformFile* (*open)(const char*);
    int64_t (*size)(PlatformFile*);
    // Takes the offset, the buffer and the byte count. The cases below expect the number of bytes
    // read, 0 at the end of the file and -1 for a negative count.
    int64_t (*read)(PlatformFile*, int64_t, void*, int64_t);
    void (*close)(PlatformFile*);
};

// GoogleTest finds this by argument lookup and prints the name instead of the struct's raw bytes.
void PrintTo(const FileEntries& c, std::ostream* os) {
    *os << c.name;
}

class FileEntriesTest : public testing::TestWithParam<FileEntries> {
  protected:
    void SetUp() override { folder = fresh_folder(GetParam().name); }
    void TearDown() override {
        // The root belongs to no file handle and would otherwise carry over into the next case's
        // relative names.
        platform_set_file_root(nullptr);
        fs::remove_all(folder);
    }
    std::string folder;
};

TEST_P(FileEntriesTest, ReadsARegularFileAtAnyOffset) {
    const FileEntries& e = GetParam();
    write_file(folder + "/ten.bin", bytes_0_to(10));
    PlatformFile* file = e.open((folder + "/ten.bin").c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(e.size(file), 10);
    uint8_t buffer[16] = {};
    EXPECT_EQ(e.read(file, 4, buffer, 3), 3);
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(buffer[2], 6);
    // Ten bytes less offset 8 leaves two, the values 8 and 9, so buffer[1] is 9.
    EXPECT_EQ(e.read(file, 8, buffer, 16), 2) << "a read stops at the end";
    EXPECT_EQ(buffer[1], 9);
    EXPECT_EQ(e.read(file, 0, buffer, 16), 10) << "and starts wherever it is asked to";
    EXPECT_EQ(e.read(file, 10, buffer, 4), 0);
    EXPECT_EQ(e.read(file, 0, buffer, -1), -1);
    e.close(file);
    EXPECT_EQ(e.open((folder + "/missing.bin").c_str()), nullptr);
    EXPECT_EQ(e.open(nullptr), nullptr);
}

TEST_P(FileEntriesTest, BackslashesSeparateFoldersAndRelativeNamesStartAtTheRoot) {
    const FileEntries& e = GetParam();
    fs::create_directories(folder + "/data");
    write_file(folder + "/data/one.bin", bytes_0_to(1));

    const std::string with_backslash = folder + "\\data\\one.bin";
    PlatformFile* file = e.open(with_backslash.c_str());
    EXPECT_NE(file, nullptr) << with_backslash;
    if (file) e.close(file);

    // No root is set yet, so this relative name is looked up from the working folder.
    EXPECT_EQ(e.open("data\\one.bin"), nullptr) << "the working folder has no data/one.bin";
    // The root has to work both with and without a closing slash.
    for (const std::string& root : {folder, folder + "/"}) {
        platform_set_file_root(root.c_str());
        file = e.open("data\\one.bin");
        EXPECT_NE(file, nullptr) << "root " << root;
        if (file) e.close(file);
    }
    // The root from the loop's last pass is still set here; the full path must not be appended to
    // it.
    file = e.open((folder + "/data/one.bin").c_str());
    EXPECT_NE(file, nullptr) << "an absolute name ignores the root";
    if (file) e.close(file);
    platform_set_file_root("");
    EXPECT_EQ(e.open("data\\one.bin"), nullptr) << "an empty root is the working folder";
}

INSTANTIATE_TEST_SUITE_P(Entries, FileEntriesTest,
                         testing::Values(FileEntries{"host", host_file_open, host_file_size,
                                                     host_file_read, host_file_close},
                                         FileEntries{"stdio", stdio_file_open, stdio_file_size,
                                                     stdio_file_read, stdio_file_close}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostFiles, OnlyRegularFilesOpenAndAFifoDoesNotBlock) {
    const std::string folder = fresh_folder("kinds");
    EXPECT_EQ(host_file_open(folder.c_str()), nullptr) << "a folder";
    EXPECT_EQ(host_file_open("/dev/null"), nullptr) << "a device";
    {
        // The block ends the guard, and with it the watcher thread, before the folder is removed.
        FifoGuard fifo(folder + "/fifo");
        ASSERT_TRUE(fifo.made());
        EXPECT_EQ(host_file_open((folder + "/fifo").c_str()), nullptr) << "a FIFO";
        EXPECT_FALSE(fifo.stuck()) << "opening the FIFO waited for a writer";
    }
    fs::remove_all(folder);
}

// --- the loaders ---

constexpr int32_t SPRITE_SLOT = 3;
constexpr int32_t SOUND_SLOT = 2;

// Outside the fixture so that the free function record_sound can reach it; it outlives a case,
// which is why SetUp clears it.
std::vector<int32_t> sounds_started;

void record_sound(int32_t slot, void*) {
    sounds_started.push_back(slot);
}

enum class Odd { FIFO, FOLDER };
enum class Loader { SPRITE, SOUND };

struct OddFileCase {
    const char* name;
    Odd odd;
    Loader loader;
};

void PrintTo(const OddFileCase& c, std::ostream* os) {
    *os << c.name;
}

class OddFileLoads : public ScreenTest, public testing::WithParamInterface<OddFileCase> {
  protected:
    void SetUp() override {
        folder = fresh_folder(GetParam().name);
        ASSERT_TRUE(platform_select("headless"));
        headless_reset();
        HeadlessHooks hooks{};
        hooks.sound = record_sound;
        headless_set_hooks(hooks);
        sounds_started.clear();
        open_display(64, 48, 16);
        sounds_reset();
        ASSERT_EQ(sounds_init(4), 1);
    }
    void TearDown() override {
        sounds_free_all();
        sounds_reset();
        ScreenTest::TearDown();
        fs::remove_all(folder);
    }
    std::string folder;
};

TEST_P(OddFileLoads, FailAtOnceAndLeaveTheSlotEmpty) {
    const OddFileCase& c = GetParam();
    const std::string path = folder + (c.loader == Loader::SPRITE ? "/clear.bmp" : "/intro.wav");
    // Stays null for a folder, which cannot block a reader; for a FIFO it must live across the
    // load so that the watcher can end a wait.
    std::unique_ptr<FifoGuard> fifo;
    if (c.odd == Odd::FIFO) {
        fifo = std::make_unique<FifoGuard>(path);
        ASSERT_TRUE(fifo->made());
    } else {
        fs::create_directories(path);
    }
    if (c.loader == Loader::SPRITE) {
        EXPECT_EQ(sprite_load(SPRITE_SLOT, 0, path.c_str()), 0);
        EXPECT_EQ(slot_of(SPRITE_SLOT).surface, nullptr);
    } else {
        EXPECT_EQ(sound_load(SOUND_SLOT, path.c_str()), 0);
        // The sound slot is checked through its effect: playing it must not reach the headless
        // sound hook, which would record the slot.
        sound_play(SOUND_SLOT);
        EXPECT_TRUE(sounds_started.empty()) << "the empty slot played";
    }
    if (fifo) {
        EXPECT_FALSE(fifo->stuck()) << "the load waited on the FIFO";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OddFileLoads,
                         testing::Values(OddFileCase{"FifoAsBmp", Odd::FIFO, Loader::SPRITE},
                                         OddFileCase{"FolderAsBmp", Odd::FOLDER, Loader::SPRITE},
                                         OddFileCase{"FifoAsWav", Odd::FIFO, Loader::SOUND},
                                         OddFileCase{"FolderAsWav", Odd::FOLDER, Loader::SOUND}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 2x2 picture at the start of a sparse file of nearly 2 GiB: it loads, and the loader reads
// only the bytes its header describes (a read of the whole file would make its holes resident).
TEST_F(ScreenTest, AHugeFileIsReadOnlyAsFarAsItsHeaderSays) {
    const std::string folder = fresh_folder("huge");
    const std::string path = folder + "/clear.bmp";
    write_file(path, bmp_file_bytes(pattern_bmp(2, 2)));
    constexpr off_t HUGE_SIZE = off_t{INT32_MAX} - 16;
    // Growing the file with truncate leaves a hole that reads as zeros and takes almost no disk
    // space. The size still fits a signed 32-bit integer.
    ASSERT_EQ(truncate(path.c_str(), HUGE_SIZE), 0);

    open_display(64, 48, 24);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    ASSERT_EQ(sprite_load(SPRITE_SLOT, 0, path.c_str()), 1);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const Surface* s = slot_of(SPRITE_SLOT).surface;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 2);
    // Pixel (1, 1) of a picture two wide is index 1 * 2 + 1 = 3.
    EXPECT_EQ(get(s, 1, 1), packed(24, pattern_bmp(2, 2).pixels[3]));
    // ru_maxrss is a peak that never falls, so a large buffer shows here even if the loader has
    // freed it. On Linux it counts KiB: the limit is 256 MiB, while reading the whole file would
    // add nearly 2 GiB.
    const long grown_kib = after.ru_maxrss - before.ru_maxrss;
    EXPECT_LT(grown_kib, 256 * 1024) << "the peak memory grew by " << grown_kib << " KiB";
    fs::remove_all(folder);
}

// --- the game ---

TEST(GameReplay, AFifoAsTheBackgroundEndsTheRunWithTheSlotEmpty) {
    const std::string data = fresh_folder("replay-data");
    // The case works on a copy, since it replaces one of the assets.
    fs::copy(test_assets(), data,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // mkfifo does not replace an existing file, so the real background has to go first.
    fs::remove(data + "/clear.bmp");
    FifoGuard fifo(data + "/clear.bmp");
    ASSERT_TRUE(fifo.made());
    ReplayResult run = run_replay("0 space\n2 right\n3 -\n", 20, "3", data);
    // Checked before the run's status, so that a wait on the FIFO is reported even when the run
    // also failed.
    EXPECT_FALSE(fifo.stuck()) << "the game waited on the FIFO";
    ASSERT_EQ(run.status, 0) << run.error_output;
    EXPECT_TRUE(run.has_line("stopped", "20"));
    constexpr int32_t SLOT_BACKGROUND = 4;
    EXPECT_FALSE(find_slot(run.frame(3), SLOT_BACKGROUND).found());
    EXPECT_EQ(run.frame(3).slot_at(40, 40), 1) << "the rest of the level is drawn";
    // The guard is still alive here; its own unlink later finds no file, and it ignores that
    // result.
    fs::remove_all(data);
}

} // namespace
