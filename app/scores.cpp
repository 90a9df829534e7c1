// The best-scores table: its lines read value by value, its file written as the settings are.
#include "app/scores.h"

#include "app/player_files.h"
#include "platform/platform.h"
#include "platform/utf8_path.h"

#include <cstdio>
#include <string_view>

namespace {

// The room given to the host for the settings folder's path.
constexpr int32_t FOLDER_SIZE = 4096;
// The most of the file that is read; the message in app_read_scores_file names it as 64 KiB, so
// the two change together.
constexpr int64_t SCORES_FILE_MAX = 64 * 1024;
// read_line names this limit as 1024 bytes in its message.
constexpr size_t SCORE_LINE_MAX = 1024;
constexpr size_t RECORDING_NAME_MAX = 128;

// Splits at spaces and tabs, and a run of them counts as one. The words are views into `line`, so
// they hold only as long as its text does.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of the line leave an empty word here, which is not kept.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool number_of(std::string_view text, int32_t* value) {
    // Ten digits are enough for 2147483647, and the largest ten-digit number, 9999999999, fits the
    // 64-bit sum, so the loop cannot overflow.
    if (text.empty() || text.size() > 10) return false;
    int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    // 2147483647 is the largest int32_t; 2147483648 has ten digits as well and is refused here. No
    // sign is accepted, so a value is never negative.
    if (n > 2147483647) return false;
    *value = static_cast<int32_t>(n);
    return true;
}

// A date as the recorder writes it: 2027-01-03T21:45:12Z.
bool is_date(std::string_view text) {
    // A 'd' stands for any digit and every other character for itself.
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
    }
    return true;
}

// A recording's file name: a plain name in the replays folder, never a path.
bool is_recording_name(std::string_view text) {
    // "." and ".." consist of plain characters and would pass the loop below, but they name
    // folders.
    if (text.empty() || text.size() > RECORDING_NAME_MAX || text == "." || text == "..")
        return false;
    // No slash, backslash or colon passes, so the name cannot lead out of its folder. A lone "-",
    // the mark of a game without a recording, does pass.
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (!plain) return false;
    }
    return true;
}

// One line into an entry; the reason when it cannot be read, null for a good line, "" for a
// line with nothing on it.
const char* read_line(std::string_view line, AppScore* entry) {
    if (line.size() > SCORE_LINE_MAX) return "longer than 1024 bytes";
    // A comment may start anywhere in the line, so "game = ..." can have one behind it. The values
    // themselves can hold neither '#' nor ';'.
    const size_t comment = line.find_first_of("#;");
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    // The '\r' of a Windows line end would otherwise stick to the recording's name and make it
    // unreadable.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t equals = line.find('=');
    const std::vector<std::string_view> name = words_of(line.substr(0, equals));
    // Without an '=' `name` holds the words of the whole line, so an empty list means a blank line
    // or one with only a comment.
    if (equals == std::string_view::npos) return name.empty() ? "" : "not name = value";
    if (name.size() != 1 || name[0] != "game") return "not a game line";
    const std::vector<std::string_view> v = words_of(line.substr(equals + 1));
    if (v.size() != 5) return "a game is score, level, date, frames and recording";
    // The values go straight into `entry`, so a refused line can leave it half filled;
    // app_parse_scores gives each line a fresh one and drops it on a refusal.
    if (!number_of(v[0], &entry->score)) return "the score is not a whole number";
    if (!number_of(v[1], &entry->level)) return "the level is not a whole number";
    if (!is_date(v[2])) return "the date is not 2027-01-03T21:45:12Z";
    if (!number_of(v[3], &entry->frames)) return "the frames are not a whole number";
    if (!is_recording_name(v[4])) return "the recording is not a file name";
    // Copies the text, as the words point into the file's text, which the entry outlives.
    entry->date = v[2];
    entry->recording = v[4];
    return nullptr;
}

std::string folder_path() {
    char folder[FOLDER_SIZE];
    // An empty path stands for a host without a settings folder, and app_add_score then does
    // nothing.
    if (platform()->settings_folder("vellanor", folder, FOLDER_SIZE) <= 0) return "";
    return folder;
}

} // namespace

AppSettingsProblems app_parse_scores(const char* text, size_t length,
                                     std::vector<AppScore>* table) {
    AppSettingsProblems problems{0, ""};
    table->clear();
    std::string_view rest(text ? text : "", text ? length : 0);
    // Lines count from 1 and blank ones count too, so a problem's number is the one an editor
    // shows.
    for (int32_t number = 1; !rest.empty(); ++number) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        AppScore entry{};
        const char* why = line.find('\0') != std::string_view::npos ? "a NUL byte" : nullptr;
        if (!why) why = read_line(line, &entry);
        // An empty reason is a line with nothing on it: neither a game nor a problem.
        if (why && *why == 0) continue;
        if (why) {
            // Only the first reason is kept, while every bad line is counted.
            if (problems.bad_lines++ == 0)
                problems.first = "line " + std::to_string(number) + ": " + why;
            continue;
        }
        // Each game is put in by its score, so a file edited out of order still gives a sorted
        // table. Games of equal score keep the file's order.
        app_scores_insert(table, entry);
    }
    return problems;
}

std::string app_format_scores(const std::vector<AppScore>& table) {
    // Starts with '#', so read_line passes over it.
    std::string text = "# Vellanor's best games: score, level, date, frames, recording\n";
    for (const AppScore& e : table) {
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "game = %d %d ", static_cast<int>(e.score),
                      static_cast<int>(e.level));
        // The order of the values is the one read_line takes them in: score, level, date, frames,
        // recording.
        text += numbers + e.date + " " + std::to_string(e.frames) + " " + e.recording + "\n";
    }
    return text;
}

// Expects a table already sorted from the highest score down. With 500, 300 and 200 in it, a new
// 300 passes the first two and gets place 2, moving 200 to place 3.
int32_t app_scores_insert(std::vector<AppScore>* table, const AppScore& entry) {
    size_t at = 0;
    while (at < table->size() && (*table)[at].score >= entry.score) ++at;
    // This many games are as good or better, so the table stays as it was.
    if (at >= static_cast<size_t>(APP_SCORES_KEPT)) return -1;
    table->insert(table->begin() + static_cast<ptrdiff_t>(at), entry);
    // One game came in, so at most one, the last, falls out.
    if (table->size() > static_cast<size_t>(APP_SCORES_KEPT)) table->resize(APP_SCORES_KEPT);
    return static_cast<int32_t>(at);
}

std::string app_scores_path() {
    const std::string folder = folder_path();
    return folder.empty() ? "" : utf8_string(utf8_path(folder) / "scores.ini");
}

AppSettingsProblems app_read_scores_file(const std::string& path, std::vector<AppScore>* table) {
    std::string text;
    table->clear();
    const AppFileRead read = app_read_player_file(path, SCORES_FILE_MAX, &text);
    // The table is left empty, and the single problem stands for the whole file.
    if (read == APP_FILE_BAD) return {1, "not a regular file that can be read"};
    AppSettingsProblems problems = app_parse_scores(text.data(), text.size(), table);
    // The part that was read still counts. The cut adds one problem, but its reason is given only
    // if no line was bad before it.
    if (read == APP_FILE_TOO_LONG && problems.bad_lines++ == 0) {
        problems.first = "longer than 64 KiB; the rest ignored";
    }
    return problems;
}

int32_t app_add_score(const std::string& path, const AppScore& entry, std::string* error) {
    error->clear();
    // No path means no place to keep scores, which is not an error.
    if (path.empty()) return -1;
    const std::string target = app_player_file_target(path);
    std::vector<AppScore> table;
    std::string text;
    // The file is read again at this moment, so games that another run of the program added since
    // the start are kept.
    const AppFileRead read = app_read_player_file(target, SCORES_FILE_MAX, &text);
    // Going on with an empty table would replace the file by one with only this game.
    if (read == APP_FILE_BAD) {
        *error = "cannot read " + target + " to add the game";
        return -1;
    }
    app_parse_scores(text.data(), text.size(), &table);
    const int32_t place = app_scores_insert(&table, entry);
    // `error` is still empty here, which tells the caller that the game was simply not among the
    // best. The read-only check comes later, so such a game brings no complaint about the file.
    if (place < 0) return -1;
    if (app_player_file_read_only(target)) {
        *error = target + " is read-only: the score is not kept";
        return -1;
    }
    // The whole file is written from the table, so only its games remain in it. The place counts
    // only once the file is replaced.
    return app_replace_player_file(target, app_format_scores(table), error) ? place : -1;
}

std::string app_scores_text(const std::vector<AppScore>& table) {
    if (table.empty()) return "No games in the table yet.\n";
    std::string text = " #  score  level  date                  time   recording\n";
    for (size_t i = 0; i < table.size(); ++i) {
        const AppScore& e = table[i];
        // Whole seconds, the rest dropped; 125 seconds are shown as 2:05.
        const int32_t seconds = e.frames / PLATFORM_DEFAULT_REFRESH;
        char line[256];
        // Places are shown from 1, though the table counts from 0. The columns' widths follow the
        // heading line above, and a line too long for the buffer is cut.
        std::snprintf(line, sizeof line, "%2d %6d %6d  %s %3d:%02d  %s\n", static_cast<int>(i + 1),
                      static_cast<int>(e.score), static_cast<int>(e.level), e.date.c_str(),
                      static_cast<int>(seconds / 60), static_cast<int>(seconds % 60),
                      e.recording.c_str());
        text += line;
    }
    return text;
}
