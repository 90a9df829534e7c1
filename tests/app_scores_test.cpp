// The best-scores table's text (read value by value, a damaged line passed over), its order and
// its bound, and the recording's header as written and read back.
#include "app/recorder.h"
#include "app/recording.h"
#include "app/scores.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Takes the scores from text to a sorted table and back, inserts games into a full table, then
// parses recordings whole and damaged. The last test joins the two sides on disk:
// app_prune_recordings reads a scores file to learn which old recordings must stay. Entries made
// here differ only in score and recording name, so the tests tell games apart by that name.
AppScore game_of(int32_t score, const char* name) {
    return {score, 2, "2027-01-03T21:45:12Z", 3600, name};
}

// Of the nine lines that hold values or try to, five are refused and three of the rest would be
// out of order as written: 30, 50, 20 must come back as 50, 30, 20. A trailing comment, a carriage
// return and a missing final newline do no harm, and "-" is accepted in the recording's place.
TEST(AppScores, ReadsGoodLinesBestFirstAndPassesOverDamagedOnes) {
    const std::string text = "# comment\n"
                             "game = 30 2 2027-01-03T21:45:12Z 3600 a.replay\n"
                             "game = 50 3 2027-01-03T21:46:00Z 7200 b.replay ; note\r\n"
                             "game = 40 2 2027-01-03 3600 c.replay\n"       // no time
                             "game = 40 2 2027-01-03T21:45:12Z 3600 ../x\n" // a path
                             "game = -5 2 2027-01-03T21:45:12Z 3600 d.replay\n"
                             "game = 45 2 2027-01-03T21:45:12Z 3600\n" // four values
                             "score = 45 2 2027-01-03T21:45:12Z 3600 e.replay\n"
                             "\n"
                             "game = 20 1 2027-01-03T21:40:00Z 60 -";
    std::vector<AppScore> table;
    const AppSettingsProblems problems = app_parse_scores(text.data(), text.size(), &table);
    EXPECT_EQ(problems.bad_lines, 5);
    // Lines are counted from 1 with comments included, so the first bad one is the fourth.
    EXPECT_NE(problems.first.find("line 4: the date"), std::string::npos) << problems.first;
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].score, 50);
    EXPECT_EQ(table[0].recording, "b.replay");
    EXPECT_EQ(table[1].score, 30);
    EXPECT_EQ(table[2].recording, "-");
    std::vector<AppScore> again;
    const std::string written = app_format_scores(table);
    EXPECT_EQ(app_parse_scores(written.data(), written.size(), &again).bad_lines, 0);
    // Compares the formatted text of both tables, which covers each value that is written.
    EXPECT_EQ(app_format_scores(again), written);
}

TEST(AppScores, KeepsTheTenBestWithAnEqualScoreAfterTheEarlierGame) {
    std::vector<AppScore> table;
    for (int32_t i = 0; i < APP_SCORES_KEPT; ++i) {
        // Scores fall from 100 in steps of 10, so each game goes in at the end and the returned
        // position equals i.
        EXPECT_EQ(app_scores_insert(&table, game_of(100 - 10 * i, "old")), i);
    }
    // The tenth entry also has 10. An equal score goes after the earlier one, which would be an
    // eleventh place, so nothing is inserted and -1 comes back.
    EXPECT_EQ(app_scores_insert(&table, game_of(10, "low")), -1) << "below the tenth";
    // The earlier 70 is at index 3, so the new one takes 4, pushes the rest down and drops the old
    // 10.
    EXPECT_EQ(app_scores_insert(&table, game_of(70, "tie")), 4) << "after the earlier 70";
    ASSERT_EQ(table.size(), static_cast<size_t>(APP_SCORES_KEPT));
    EXPECT_EQ(table[3].recording, "old");
    EXPECT_EQ(table[4].recording, "tie");
    EXPECT_EQ(table.back().score, 20) << "the last one fell out";
}

TEST(AppRecording, HeaderReadsBackAndItsFaultsAreNamed) {
    const AppRecordingHeader header{1,   "1.0.0", "sdl", "2027-01-03T21:45:12Z",
                                    400, 25,      2,     0x0123456789abcdefull};
    const std::string text = app_format_recording_header(header) + "0 -\n5 space\n400 quit\n";
    AppRecordingHeader got;
    HeadlessScript script;
    std::string error;
    ASSERT_EQ(app_parse_recording(text.data(), text.size(), &got, &script, &error),
              APP_RECORDING_OK)
        << error;
    EXPECT_EQ(app_format_recording_header(got), app_format_recording_header(header));
    EXPECT_EQ(script.events.size(), 3u);

    struct Case {
        std::string text;
        int32_t result;
        const char* error;
    };
    const std::string head = "# vellanor-recording 1\n";
    // The text without its first line, so a case can change the version or slip a bad line in
    // front of an otherwise good recording.
    const std::string rest = text.substr(head.size());
    // A higher version gets its own result, apart from damage. The two appended events follow `400
    // quit`: 500 lies past the 400 frames of the header, and 2 runs backwards.
    const Case cases[] = {
        {"0 space\n", APP_RECORDING_NOT, "not a Vellanor recording"},
        {"", APP_RECORDING_NOT, "not a Vellanor recording"},
        {"# vellanor-recording 2\n" + rest, APP_RECORDING_LATER, "a later Vellanor"},
        {"# vellanor-recording x\n" + rest, APP_RECORDING_DAMAGED, "format version"},
        {head + "# program 1.0.0\n0 -\n", APP_RECORDING_DAMAGED, "no peer line"},
        {text + "500 -\n", APP_RECORDING_DAMAGED, "past its frames"},
        {text + "2 -\n", APP_RECORDING_DAMAGED, "backwards"},
        {head + "# frames 0\n" + rest, APP_RECORDING_DAMAGED, "frames line"},
        {head + "# state 12\n" + rest, APP_RECORDING_DAMAGED, "state line"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app_parse_recording(c.text.data(), c.text.size(), &got, &script, &error),
                  c.result)
            << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(AppRecordings, KeepsTheNewestAndThoseInTheTable) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("vellanor-replays-" + std::to_string(std::random_device{}()));
    ASSERT_TRUE(fs::create_directory(folder));
    std::vector<std::string> names;
    // Makes five more recordings than are kept. The index serves as the minute of the date, so the
    // kept number has to stay at 55 or below for the dates to remain valid.
    for (int32_t i = 0; i < APP_RECORDINGS_KEPT + 5; ++i) {
        char date[32];
        std::snprintf(date, sizeof date, "2027-01-03T21:%02d:00Z", static_cast<int>(i));
        names.push_back(app_recording_name(date, 0));
        std::ofstream(folder / names.back()) << "# vellanor-recording 1\n";
    }
    EXPECT_EQ(names[0], "20270103-210000.replay");
    EXPECT_EQ(app_recording_name("2027-01-03T21:00:00Z", 1), "20270103-210000b.replay");
    // Plain name order must be time order. It holds within one second because '.' sorts before
    // 'b'.
    EXPECT_LT(app_recording_name("2027-01-03T21:00:00Z", 0),
              app_recording_name("2027-01-03T21:00:00Z", 1))
        << "a later game of the same second sorts after";
    std::ofstream(folder / "notes.txt") << "mine\n";
    const fs::path scores = folder / "scores.ini";
    // Names the second-oldest recording, which its age alone would not save.
    std::ofstream(scores) << "game = 90 3 2027-01-03T21:01:00Z 600 " << names[1] << "\n";
    app_prune_recordings(folder.string(), scores.string(), APP_RECORDINGS_KEPT);
    for (size_t i = 0; i < names.size(); ++i) {
        // The five oldest are indexes 0 to 4. Index 1 stays because the table names it, over and
        // above the kept number, and 0, 2, 3 and 4 go.
        const bool kept = i == 1 || i >= 5;
        EXPECT_EQ(fs::exists(folder / names[i]), kept) << names[i];
    }
    EXPECT_TRUE(fs::exists(folder / "notes.txt")) << "only recordings are let go";
    fs::remove_all(folder);
}

} // namespace
