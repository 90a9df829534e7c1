// The Windows peer's system services: the private heap is a heap of the process, files open
// through CreateFileW only when they are files on a disk, the options come from the system's
// own command line, and the player's files live under folders named in any language.
#include "app/settings_file.h"
#include "platform/host_files.h"
#include "platform/host_keys.h"
#include "platform/utf8_path.h"
#include "platform/win32/win32_internal.h"
#include "runtime/core/heap.h"
#include "runtime/core/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Exercises the Windows peer against the real system rather than fakes. The heap test compares the
// process's heap count before and after the private heap lives, so a leaked or missing heap shows
// as a wrong difference. The file tests share a fixture that makes a ten-byte file in a folder of
// this process's own and removes both afterwards. The last test points APPDATA at a temporary
// tree, runs settings and a screenshot through it, then counts folder entries to catch strays.
// Heap, platform choice and environment belong to the whole process, so tests set up or put back
// what they touch.
DWORD process_heap_count() {
    return GetProcessHeaps(0, nullptr);
}

TEST(Win32Heap, ThePrivateHeapIsAHeapOfTheProcessDestroyedAtOnce) {
    ASSERT_TRUE(platform_select("win32"));
    // A heap left by an earlier test would otherwise be part of the starting count, and the
    // difference of one below would not hold.
    heap_destroy();
    const DWORD before = process_heap_count();
    ASSERT_TRUE(heap_create(4000));
    EXPECT_EQ(process_heap_count(), before + 1);
    // One block larger than the 4000 asked for at creation, so this allocation already needs the
    // heap to grow.
    uint8_t* zeroed = static_cast<uint8_t*>(heap_alloc(5000, true));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(zeroed[i], 0) << "byte " << i;
    for (int i = 0; i < 100; ++i) ASSERT_NE(heap_alloc(1000, false), nullptr) << "it grows";
    // 5000 + 100 * 1000: the count is of the bytes asked for, without rounding or block headers.
    EXPECT_EQ(heap_bytes_in_use(), 105000u);
    heap_free(zeroed);
    EXPECT_EQ(heap_bytes_in_use(), 100000u);
    // The hundred blocks of 1000 are still allocated here; destroying the heap must release them
    // and bring the count to 0.
    heap_destroy();
    EXPECT_EQ(process_heap_count(), before) << "HeapDestroy took every block with it";
    EXPECT_EQ(heap_bytes_in_use(), 0u);
}

class Win32Files : public testing::Test {
  protected:
    void SetUp() override {
        char folder[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
        // GetTempPathA ends its path with a backslash, so the name is joined directly; the process
        // id keeps two runs at once apart.
        directory_ =
            std::string(folder) + "vellanor-files-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(directory_.c_str(), nullptr);
        file_ = directory_ + "\\ten.bin";
        std::FILE* f = std::fopen(file_.c_str(), "wb");
        std::fputs("0123456789", f);
        std::fclose(f);
    }
    void TearDown() override {
        // The file goes first, because RemoveDirectoryA removes only an empty folder.
        DeleteFileA(file_.c_str());
        RemoveDirectoryA(directory_.c_str());
    }
    std::string directory_, file_;
};

TEST_F(Win32Files, AFileOnDiskOpensAndReadsAtAnOffset) {
    PlatformFile* file = host_file_open(file_.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(host_file_size(file), 10);
    char bytes[8] = {};
    // Eight bytes asked for at offset 6 of 10: the first read gives 4, the next starts at the end
    // and stops the loop, so the short count is returned, not -1.
    EXPECT_EQ(host_file_read(file, 6, bytes, sizeof bytes), 4) << "stops at the end";
    EXPECT_EQ(std::string(bytes, 4), "6789");
    EXPECT_EQ(host_file_read(file, 10, bytes, 1), 0);
    EXPECT_EQ(host_file_read(file, 99, bytes, 1), 0);
    host_file_close(file);
}

TEST_F(Win32Files, DevicesFoldersAndFilesHeldElsewhereStayClosedAtOnce) {
    // A file another handle holds without sharing it, as a second program would.
    HANDLE held = CreateFileA(file_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Device names bare, with an extension and inside a folder, then a folder, the held file, a
    // drive's root and an empty name: each must give null.
    const std::string names[] = {"AUX",      "COM1", "CON",  "NUL", "nul.wav", directory_ + "\\NUL",
                                 directory_, file_,  "C:\\", ""};
    for (const std::string& name : names) {
        const auto began = std::chrono::steady_clock::now();
        PlatformFile* file = host_file_open(name.c_str());
        EXPECT_EQ(file, nullptr) << name;
        if (file) host_file_close(file);
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5))
            << name << " did not wait";
    }
    // Must come before TearDown too: while this unshared handle is open the file cannot be
    // deleted.
    CloseHandle(held);
    PlatformFile* file = host_file_open(file_.c_str());
    EXPECT_NE(file, nullptr) << "opens once it is let go";
    host_file_close(file);
}

TEST(Win32CommandLine, TheArgumentsComeFromTheSystemsCommandLine) {
    ASSERT_TRUE(platform_select("win32"));
    char name[] = "vellanor_tests.exe";
    char* argv[] = {name};
    EXPECT_STREQ(process_arguments(1, argv), process_argument_text(GetCommandLineA()))
        << "the system's own command line";

    std::vector<std::string> storage;
    const std::vector<char*> words = process_option_words(1, argv, &storage);
    ASSERT_GE(words.size(), 1u);
    EXPECT_STREQ(words[0], name);
    // The program's name comes from argv and has no entry in storage, hence the one extra word;
    // with no options that is 0 + 1.
    EXPECT_EQ(words.size(), storage.size() + 1);
}

// The names in `folder`; 0 when it cannot be read.
size_t entries(const std::filesystem::path& folder) {
    // With an error code the iterator reports an unreadable folder here instead of throwing.
    std::error_code error;
    std::filesystem::directory_iterator names(folder, error);
    return error ? 0 : static_cast<size_t>(std::distance(names, {}));
}

// %APPDATA% under a user name outside ASCII, and outside any one code page: the settings file
// is written there, read back and changed, a screenshot is saved there, and no folder with a
// mangled name appears beside them.
TEST(Win32PlayersFiles, LiveUnderAnAppDataNamedInAnyLanguage) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(platform_select("win32"));
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    const fs::path users =
        fs::path(temp) / (L"vellanor-users-" + std::to_wstring(GetCurrentProcessId()));
    const fs::path appdata =
        users / L"Jos\u00e9 \u0401\u0436\u0438\u043a" / L"AppData" / L"Roaming";
    fs::create_directories(appdata);
    wchar_t saved[4096];
    // A length of 0 means the variable was not set, and the end of the test then removes it
    // instead of restoring a value.
    const DWORD saved_length = GetEnvironmentVariableW(L"APPDATA", saved, 4096);
    ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", appdata.c_str()));

    const std::string path = app_settings_path();
    EXPECT_EQ(path, utf8_string(appdata) + "\\Vellanor\\settings.ini");
    PlatformSettings quieter = platform_default_settings();
    quieter.volume = 4;
    std::string error;
    EXPECT_TRUE(app_write_settings_file(path, quieter, &error)) << error;
    EXPECT_TRUE(fs::is_regular_file(appdata / L"Vellanor" / L"settings.ini"));
    // Differs from what was written only in the mute, so reading back volume 4 as well shows that
    // the change kept the other setting.
    PlatformSettings muted = quieter;
    muted.muted = true;
    EXPECT_TRUE(app_write_settings_change(path, quieter, muted, &error)) << error;
    PlatformSettings got = platform_default_settings();
    EXPECT_EQ(app_read_settings_file(path, &got).bad_lines, 0);
    EXPECT_EQ(got.volume, 4);
    EXPECT_TRUE(got.muted);

    const uint16_t pixel = 0xFFFF;
    const PlatformImage picture{reinterpret_cast<const uint8_t*>(&pixel), 1, 1, 2, 16};
    const std::string shot = host_screenshot_save(picture, nullptr, utf8_string(appdata), &error);
    EXPECT_FALSE(shot.empty()) << error;
    EXPECT_TRUE(fs::is_regular_file(utf8_path(shot))) << shot;

    EXPECT_EQ(entries(users), 1u) << "a folder with a mangled name beside the user's";
    EXPECT_EQ(entries(appdata), 2u) << "Vellanor and the screenshot";
    // A temporary file left behind by the write or the change would make this 2.
    EXPECT_EQ(entries(appdata / L"Vellanor"), 1u) << "settings.ini alone";
    SetEnvironmentVariableW(L"APPDATA", saved_length ? saved : nullptr);
    std::error_code ignored;
    fs::remove_all(users, ignored);
}

} // namespace
