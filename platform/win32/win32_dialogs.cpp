// The standard dialogs on Windows, shown in the program's own process: the requesters' helper
// requests are answered by ChooseColorA, ChooseFontA, GetOpenFileNameA, GetSaveFileNameA, the
// shell's folder browser (loaded at run time) and PrintDlgA, in the helper's reply format.
#include "platform/win32/win32_internal.h"
#include "runtime/dialogs/dialogs_helper.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t CUSTOM_COLOURS = 16;
constexpr DWORD FILE_BUFFER = 1000;

// A request as the runtime writes it: the dialog's kind, then options.
struct DialogRequest {
    std::string kind;
    const char* title = nullptr;
    const char* folder = nullptr;
    const char* name = nullptr;
    const char* face = nullptr;
    std::string filters; // pairs of texts, each ended by a 0 byte; one more 0 ends the list
    int32_t filter_index = 0;
    int32_t initial = 0;
    int32_t size = 0;
    bool effects = false;
    std::vector<COLORREF> custom;
};

void parse_custom(const char* list, std::vector<COLORREF>* custom) {
    custom->clear();
    for (const char* at = list; *at;) {
        char* end = nullptr;
        custom->push_back(static_cast<COLORREF>(std::strtol(at, &end, 10)));
        if (end == at) break;
        at = *end == ',' ? end + 1 : end;
    }
}

DialogRequest parse_request(const std::vector<std::string>& arguments) {
    DialogRequest r;
    if (arguments.empty()) return r;
    r.kind = arguments[0];
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const bool has_value = i + 1 < arguments.size();
        const char* value = has_value ? arguments[i + 1].c_str() : "";
        if (option == "--effects") {
            r.effects = true;
            continue;
        }
        if (!has_value) break;
        ++i;
        if (option == "--title")
            r.title = value;
        else if (option == "--folder")
            r.folder = value;
        else if (option == "--name")
            r.name = value;
        else if (option == "--face")
            r.face = value;
        else if (option == "--filter-index")
            r.filter_index = std::atoi(value);
        else if (option == "--initial")
            r.initial = std::atoi(value);
        else if (option == "--size")
            r.size = std::atoi(value);
        else if (option == "--custom")
            parse_custom(value, &r.custom);
        else if (option == "--filter" && i + 1 < arguments.size()) {
            r.filters.append(value).push_back(0);
            r.filters.append(arguments[++i]).push_back(0);
        }
    }
    r.filters.push_back(0);
    return r;
}

void reply_text(std::string* reply, const char* key, const std::string& value) {
    *reply += key;
    *reply += ' ';
    *reply += std::to_string(value.size());
    *reply += '\n';
    *reply += value;
    *reply += '\n';
}

void reply_number(std::string* reply, const char* key, int64_t value) {
    reply_text(reply, key, std::to_string(value));
}

int32_t display_resolution() {
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!dc) return 0;
    const int32_t resolution = GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
    return resolution;
}

bool show_colour(const DialogRequest& r, std::string* reply) {
    static COLORREF custom[CUSTOM_COLOURS]; // kept between dialogs, as the runtime keeps them
    for (size_t i = 0; i < r.custom.size() && i < CUSTOM_COLOURS; ++i) custom[i] = r.custom[i];
    CHOOSECOLORA c;
    std::memset(&c, 0, sizeof c);
    c.lStructSize = sizeof c;
    c.hwndOwner = GetForegroundWindow();
    c.rgbResult = static_cast<COLORREF>(r.initial);
    c.lpCustColors = custom;
    c.Flags = CC_RGBINIT;
    if (!ChooseColorA(&c)) return false;
    reply_number(reply, "colour", c.rgbResult);
    std::string list;
    for (int32_t i = 0; i < CUSTOM_COLOURS; ++i) {
        if (i > 0) list += ',';
        list += std::to_string(custom[i]);
    }
    reply_text(reply, "custom", list);
    return true;
}

bool show_font(const DialogRequest& r, std::string* reply) {
    LOGFONTA font;
    std::memset(&font, 0, sizeof font);
    if (r.face) std::strncpy(font.lfFaceName, r.face, sizeof font.lfFaceName - 1);
    const int32_t resolution = display_resolution();
    if (r.size > 0 && resolution > 0) font.lfHeight = -MulDiv(r.size, resolution, 720);
    CHOOSEFONTA c;
    std::memset(&c, 0, sizeof c);
    c.lStructSize = sizeof c;
    c.hwndOwner = GetForegroundWindow();
    c.lpLogFont = &font;
    c.Flags = CF_INITTOLOGFONTSTRUCT | CF_BOTH | (r.effects ? CF_EFFECTS : 0);
    if (!ChooseFontA(&c)) return false;
    reply_text(reply, "face", font.lfFaceName);
    reply_number(reply, "size", c.iPointSize);
    reply_number(reply, "weight", font.lfWeight);
    reply_number(reply, "italic", font.lfItalic != 0);
    if (r.effects) reply_number(reply, "colour", c.rgbColors);
    return true;
}

bool show_file(const DialogRequest& r, bool save, std::string* reply) {
    char file[FILE_BUFFER];
    std::memset(file, 0, sizeof file);
    if (r.name) std::strncpy(file, r.name, sizeof file - 1);
    OPENFILENAMEA o;
    std::memset(&o, 0, sizeof o);
    o.lStructSize = OPENFILENAME_SIZE_VERSION_400A; // without the Windows 2000 additions
    o.hwndOwner = GetForegroundWindow();
    o.lpstrFilter = r.filters.size() > 1 ? r.filters.data() : nullptr;
    o.nFilterIndex = static_cast<DWORD>(r.filter_index);
    o.lpstrFile = file;
    o.nMaxFile = FILE_BUFFER; // a longer choice fails the dialog: the buffer is never overrun
    o.lpstrInitialDir = r.folder;
    o.lpstrTitle = r.title;
    // A save dialog takes a new name too; an open dialog only a file that exists.
    o.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | (save ? 0 : OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileNameA(&o) : GetOpenFileNameA(&o);
    if (!chosen) return false;
    file[FILE_BUFFER - 1] = 0;
    reply_text(reply, "path", file);
    return true;
}

int CALLBACK folder_selected(HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data) {
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
    }
    return 0;
}

using BrowseFunction = LPITEMIDLIST(WINAPI*)(LPBROWSEINFOA);
using PathFunction = BOOL(WINAPI*)(LPCITEMIDLIST, LPSTR);

FARPROC shell_function(HMODULE shell, const char* name, const char* ansi_name) {
    FARPROC function = GetProcAddress(shell, name);
    return function ? function : GetProcAddress(shell, ansi_name);
}

bool show_folder(const DialogRequest& r, std::string* reply) {
    HMODULE shell = LoadLibraryA("SHELL32.DLL");
    if (!shell) return false;
    auto browse = reinterpret_cast<BrowseFunction>(
        reinterpret_cast<void*>(shell_function(shell, "SHBrowseForFolder", "SHBrowseForFolderA")));
    auto path_of = reinterpret_cast<PathFunction>(reinterpret_cast<void*>(
        shell_function(shell, "SHGetPathFromIDList", "SHGetPathFromIDListA")));
    bool chosen = false;
    if (browse && path_of) {
        CoInitialize(nullptr); // the new dialog style needs COM on this thread
        BROWSEINFOA b;
        std::memset(&b, 0, sizeof b);
        b.hwndOwner = GetForegroundWindow();
        b.lpszTitle = r.title;
        b.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
        b.lpfn = folder_selected;
        b.lParam = reinterpret_cast<LPARAM>(r.folder);
        LPITEMIDLIST item = browse(&b);
        if (item) {
            char path[MAX_PATH] = {};
            chosen = path_of(item, path) != FALSE;
            CoTaskMemFree(item);
            std::string folder = path;
            if (!folder.empty() && folder.back() != '\\') folder += '\\';
            if (chosen) reply_text(reply, "path", folder);
        }
    }
    FreeLibrary(shell);
    return chosen;
}

bool show_printer(std::string* reply) {
    PRINTDLGA p;
    std::memset(&p, 0, sizeof p);
    p.lStructSize = sizeof p;
    p.Flags = PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE;
    p.nCopies = 1;
    if (!PrintDlgA(&p)) return false;
    int32_t copies = 1;
    if (p.hDevMode) {
        if (auto* mode = static_cast<DEVMODEA*>(GlobalLock(p.hDevMode))) {
            copies = mode->dmCopies;
            GlobalUnlock(p.hDevMode);
        }
    }
    reply_number(reply, "copies", copies);
    return true;
}

} // namespace

bool dialogs_find_helper(std::string* path) {
    *path = "comdlg32"; // no helper program: the dialogs are the system's own
    return true;
}

bool dialogs_run_helper(const std::vector<std::string>& arguments, std::string* reply) {
    reply->clear();
    const DialogRequest r = parse_request(arguments);
    if (r.kind == "resolution") {
        const int32_t resolution = display_resolution();
        if (resolution <= 0) return false;
        reply_number(reply, "resolution", resolution);
        return true;
    }
    if (r.kind == "colour") return show_colour(r, reply);
    if (r.kind == "font") return show_font(r, reply);
    if (r.kind == "open") return show_file(r, false, reply);
    if (r.kind == "save") return show_file(r, true, reply);
    if (r.kind == "folder") return show_folder(r, reply);
    if (r.kind == "printer") return show_printer(reply);
    return false;
}
