// Tests of the usage texts: the message box's (Windows) reads in a box and in Windows' words and
// names what the terminal's names; the zip's README.txt names every option, key and the
// settings file.
#include "app/usage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::string SETTINGS = "C:\\Users\\Ann\\AppData\\Roaming\\Vellanor\\settings.ini";
const std::vector<std::string> FOLDERS = {".\\data", "C:\\Games\\Vellanor\\data"};

// The keys as the usage texts and the README name them.
const char* const KEYS[] = {"Arrow keys", "Space",   "Escape",     "Alt+Enter",
                            "M",          "- and =", "P or Pause", "F12"};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Every option the terminal's usage names, long (--scale) and short (-s).
std::set<std::string> options_of_the_terminal_usage() {
    const std::string text = app_usage_text("/home/ann/.config/vellanor/settings.ini",
                                            "/home/ann/.local/share/vellanor/replays", {"./data"});
    std::set<std::string> options;
    const std::regex option(R"((^|[ ,])(--[a-z]+|-[a-zA-Z])(?=[ ,=\n]))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it) {
        options.insert((*it)[2]);
    }
    return options;
}

// `text` as a regular expression that matches it literally.
std::string literally(const std::string& text) {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

bool names_option(const std::string& text, const std::string& option) {
    return std::regex_search(text, std::regex("(^|[ ,])" + option + "(?=[ ,:=\\n])"));
}

TEST(AppUsage, TheBoxTextReadsInAMessageBoxInWindowsWords) {
    const std::set<std::string> options = options_of_the_terminal_usage();
    ASSERT_GE(options.size(), 12u) << "the terminal's usage lost its options";
    const std::string box = app_usage_box_text(SETTINGS, FOLDERS);
    const std::string bad = app_usage_box_bad_option("unknown option '--bogus'");
    for (const auto& [name, text, most_lines] :
         {std::tuple{"--help", box, 28}, std::tuple{"a bad option", bad, 12}}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> lines = lines_of(text);
        // A box this tall fits a 640 x 480 screen; lines this short are not wrapped (a path
        // given may be longer).
        EXPECT_LE(static_cast<int>(lines.size()), most_lines) << text;
        for (const std::string& line : lines) {
            if (line == "    " + SETTINGS || line == "    " + FOLDERS[1]) continue;
            EXPECT_LE(line.size(), 50u) << line;
        }
        for (const char* terminal : {"$XDG", "~/", "/usr", "[OPTION]"}) {
            EXPECT_EQ(text.find(terminal), std::string::npos) << terminal << " in\n" << text;
        }
        for (const std::string& option : options) {
            EXPECT_TRUE(names_option(text, option)) << option << " is not in\n" << text;
        }
    }
    EXPECT_EQ(bad.rfind("vellanor: unknown option '--bogus'\n", 0), 0u) << bad;
    for (const std::string& wanted : {SETTINGS, FOLDERS[0], FOLDERS[1]}) {
        EXPECT_NE(box.find("    " + wanted + "\n"), std::string::npos) << wanted << " in\n" << box;
    }
    for (const char* key : KEYS) EXPECT_NE(box.find(key), std::string::npos) << key;
    EXPECT_NE(box.find("arrows = W A S D"), std::string::npos) << box;
    EXPECT_NE(box.find("up, left, down, right"), std::string::npos) << box;
}

TEST(AppUsage, TheZipsReadmeNamesEveryOptionKeyAndTheSettingsFile) {
    std::ifstream in(VELLANOR_SOURCE_DIR "/platform/win32/README.txt", std::ios::binary);
    ASSERT_TRUE(in) << "no platform/win32/README.txt";
    const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const std::string& option : options_of_the_terminal_usage()) {
        EXPECT_TRUE(names_option(readme, option)) << option;
    }
    // Each key starts a line of the README's list of keys.
    for (const char* key : KEYS) {
        EXPECT_TRUE(std::regex_search(readme, std::regex("\n  " + literally(key) + "[ ,]"))) << key;
    }
    for (const char* wanted : {"%APPDATA%\\Vellanor\\settings.ini", "arrows = W A S D", "-sN",
                               "--scale=N", "host_keys = on"}) {
        EXPECT_NE(readme.find(wanted), std::string::npos) << wanted;
    }
}

} // namespace
