// The table of keys and their scan codes, shared by every host that reads key positions.
#include "platform/key_codes.h"

#include <cstring>
#include <iterator>

namespace {

// Maps key positions between USB usages, browser code names and scan codes through one constant
// table, which callers either walk whole through key_codes and key_code_count or search by browser
// name. Rows ascend by scan code, and two usages may share one, as 49 and 50 both give 43, so a
// search from scan code back to key can have more than one answer. Within such a pair one row can
// have a null name, which the browser search must skip.
constexpr KeyCode KEY_CODES[] = {
    {41, "Escape", 1},
    {30, "Digit1", 2},
    {31, "Digit2", 3},
    {32, "Digit3", 4},
    {33, "Digit4", 5},
    {34, "Digit5", 6},
    {35, "Digit6", 7},
    {36, "Digit7", 8},
    {37, "Digit8", 9},
    {38, "Digit9", 10},
    {39, "Digit0", 11},
    {45, "Minus", 12},
    {46, "Equal", 13},
    {42, "Backspace", 14},
    {43, "Tab", 15},
    {20, "KeyQ", 16},
    {26, "KeyW", 17},
    {8, "KeyE", 18},
    {21, "KeyR", 19},
    {23, "KeyT", 20},
    {28, "KeyY", 21},
    {24, "KeyU", 22},
    {12, "KeyI", 23},
    {18, "KeyO", 24},
    {19, "KeyP", 25},
    {47, "BracketLeft", 26},
    {48, "BracketRight", 27},
    {40, "Enter", 28},
    {224, "ControlLeft", 29},
    {4, "KeyA", 30},
    {22, "KeyS", 31},
    {7, "KeyD", 32},
    {9, "KeyF", 33},
    {10, "KeyG", 34},
    {11, "KeyH", 35},
    {13, "KeyJ", 36},
    {14, "KeyK", 37},
    {15, "KeyL", 38},
    {51, "Semicolon", 39},
    {52, "Quote", 40},
    {53, "Backquote", 41},
    {225, "ShiftLeft", 42},
    {49, "Backslash", 43},
    {50, nullptr, 43}, // the ISO key in the backslash position
    {29, "KeyZ", 44},
    {27, "KeyX", 45},
    {6, "KeyC", 46},
    {25, "KeyV", 47},
    {5, "KeyB", 48},
    {17, "KeyN", 49},
    {16, "KeyM", 50},
    {54, "Comma", 51},
    {55, "Period", 52},
    {56, "Slash", 53},
    {229, "ShiftRight", 54},
    {85, "NumpadMultiply", 55},
    {226, "AltLeft", 56},
    {44, "Space", 57},
    {57, "CapsLock", 58},
    {58, "F1", 59},
    {59, "F2", 60},
    {60, "F3", 61},
    {61, "F4", 62},
    {62, "F5", 63},
    {63, "F6", 64},
    {64, "F7", 65},
    {65, "F8", 66},
    {66, "F9", 67},
    {67, "F10", 68},
    {83, "NumLock", 69},
    {71, "ScrollLock", 70},
    {95, "Numpad7", 71},
    {96, "Numpad8", 72},
    {97, "Numpad9", 73},
    {86, "NumpadSubtract", 74},
    {92, "Numpad4", 75},
    {93, "Numpad5", 76},
    {94, "Numpad6", 77},
    {87, "NumpadAdd", 78},
    {89, "Numpad1", 79},
    {90, "Numpad2", 80},
    {91, "Numpad3", 81},
    {98, "Numpad0", 82},
    {99, "NumpadDecimal", 83},
    {100, "IntlBackslash", 86}, // the extra ISO key beside the left Shift
    {68, "F11", 87},
    {69, "F12", 88},
    {104, "F13", 100},
    {105, "F14", 101},
    {106, "F15", 102},
    {136, "KanaMode", 112},
    {135, "IntlRo", 115},
    {138, "Convert", 121},
    {139, "NonConvert", 123},
    {137, "IntlYen", 125},
    {133, "NumpadComma", 126}, // the keypad's second decimal key
    {103, "NumpadEqual", 141},
    {259, "MediaTrackPrevious", 144},
    {258, "MediaTrackNext", 153},
    {88, "NumpadEnter", 156},
    {228, "ControlRight", 157},
    {127, nullptr, 160}, // the keyboard page's mute; browsers name the consumer key's
    {262, "AudioVolumeMute", 160},
    {266, "LaunchApp2", 161}, // calculator
    {261, "MediaPlayPause", 162},
    {260, "MediaStop", 164},
    {129, "AudioVolumeDown", 174},
    {128, "AudioVolumeUp", 176},
    {269, "BrowserHome", 178},
    {84, "NumpadDivide", 181},
    {70, "PrintScreen", 183},
    {154, nullptr, 183}, // SysRq, Alt with the Print Screen key
    {230, "AltRight", 184},
    {72, "Pause", 197},
    {74, "Home", 199},
    {82, "ArrowUp", 200},
    {75, "PageUp", 201},
    {80, "ArrowLeft", 203},
    {79, "ArrowRight", 205},
    {77, "End", 207},
    {81, "ArrowDown", 208},
    {78, "PageDown", 209},
    {73, "Insert", 210},
    {76, "Delete", 211},
    {227, "MetaLeft", 219},
    {231, "MetaRight", 220},
    {101, "ContextMenu", 221},
    {102, "Power", 222},
    {282, "Sleep", 223},
    {268, "BrowserSearch", 229},
    {274, "BrowserFavorites", 230},
    {273, "BrowserRefresh", 231},
    {272, "BrowserStop", 232},
    {271, "BrowserForward", 233},
    {270, "BrowserBack", 234},
    {267, "LaunchApp1", 235}, // computer
    {265, "LaunchMail", 236},
    {263, "MediaSelect", 237},
};

} // namespace

// Points at static storage, so the caller frees nothing and may keep the pointer; there is no end
// marker, so a walk must stop at key_code_count().
const KeyCode* key_codes() {
    return KEY_CODES;
}

// Taken from the array itself, so a row added to the table is counted without any change here.
int32_t key_code_count() {
    return static_cast<int32_t>(std::size(KEY_CODES));
}

// Scans the table from the top and answers the first exact, case-sensitive match: "ArrowUp" gives
// 200, while "arrowup" gives 0. No row has scan code 0, so that answer means a null or unknown
// name and nothing else, and key_latch_set ignores it.
int32_t key_dik_from_browser_code(const char* code) {
    if (!code) return 0;
    for (const KeyCode& key : KEY_CODES) {
        // strcmp must not be given a null pointer, so rows without a browser name are passed over
        // first; "Backslash" finds 43 through usage 49, and usage 50 is reached only by its
        // number.
        if (key.browser_code && std::strcmp(key.browser_code, code) == 0) return key.dik;
    }
    return 0;
}
