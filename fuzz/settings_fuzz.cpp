// Fuzzes the settings file's parser: any bytes leave every setting in its range, and the settings
// read back from their own text unchanged and without a problem; other settings merged into the
// bytes read back as themselves.
#include "app/settings_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlatformSettings settings = platform_default_settings();
    const AppSettingsProblems problems =
        app_parse_settings(reinterpret_cast<const char*>(data), size, &settings);
    if (problems.bad_lines < 0 || (problems.bad_lines > 0) == problems.first.empty()) std::abort();
    if (settings.start_mode < PLATFORM_START_DEFAULT ||
        settings.start_mode > PLATFORM_START_FULLSCREEN || settings.window_scale < 0 ||
        settings.window_scale > PLATFORM_SCALE_MAX || settings.volume < 0 ||
        settings.volume > PLATFORM_VOLUME_MAX || settings.window_width < 0 ||
        settings.window_height < 0 ||
        (settings.window_width == 0) != (settings.window_height == 0) ||
        settings.window_display < -1) {
        std::abort();
    }
    const std::string text = app_format_settings(settings);
    PlatformSettings again = platform_default_settings();
    if (app_parse_settings(text.data(), text.size(), &again).bad_lines != 0) std::abort();
    if (app_format_settings(again) != text) std::abort();
    PlatformSettings wanted = settings;
    wanted.muted = !wanted.muted;
    wanted.volume = (wanted.volume + 1) % (PLATFORM_VOLUME_MAX + 1);
    const std::string merged =
        app_merge_settings(std::string(reinterpret_cast<const char*>(data), size), wanted);
    PlatformSettings merged_back = platform_default_settings();
    app_parse_settings(merged.data(), merged.size(), &merged_back);
    if (app_format_settings(merged_back) != app_format_settings(wanted)) std::abort();
    return 0;
}
