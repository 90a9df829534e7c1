// Fuzzes the best-scores reader: any bytes give at most ten games, best first, each a line that
// reads back as itself; a damaged line is counted with its reason, never a fault.
#include "app/scores.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<AppScore> table;
    const AppSettingsProblems problems =
        app_parse_scores(reinterpret_cast<const char*>(data), size, &table);
    if (problems.bad_lines < 0 || (problems.bad_lines > 0) == problems.first.empty()) std::abort();
    if (table.size() > static_cast<size_t>(APP_SCORES_KEPT)) std::abort();
    for (size_t i = 1; i < table.size(); ++i) {
        if (table[i].score > table[i - 1].score) std::abort();
    }
    const std::string text = app_format_scores(table);
    std::vector<AppScore> again;
    if (app_parse_scores(text.data(), text.size(), &again).bad_lines != 0) std::abort();
    if (app_format_scores(again) != text) std::abort();
    AppScore entry{1, 1, "2027-01-03T21:45:12Z", 60, "a.replay"};
    const int32_t place = app_scores_insert(&again, entry);
    if (place >= APP_SCORES_KEPT || again.size() > static_cast<size_t>(APP_SCORES_KEPT))
        std::abort();
    return 0;
}
