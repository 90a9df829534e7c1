// The standard dialogs on Windows, shown in the program's own process: ChooseColorA,
// ChooseFontA, GetOpenFileNameA, GetSaveFileNameA, the shell's folder browser (loaded at run
// time) and PrintDlgA answer the requesters' dialog requests.
#include "platform/win32/win32_internal.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cstring>
#include <string>

namespace {

// Turns one dialog request into one modal system dialog and copies the choice into the reply.
// win32_dialog picks the helper by the request's kind; the helper fills a zeroed system structure,
// waits for the dialog and returns false on cancel or failure, which means the reply holds no
// choice. Texts go through reply_text, which refuses a text that is too long and does not shorten
// it.
constexpr DWORD FILE_BUFFER = 1000; // the requesters' file-name buffer

// Puts `text` into the reply; false when it does not fit (the requester then cancels).
bool reply_text(PlatformDialogReply* reply, const char* text) {
    const size_t length = std::strlen(text);
    // An equal length is refused too, since the terminator needs a byte: the copy includes it,
    // text_length leaves it out.
    if (length >= sizeof reply->text) return false;
    std::memcpy(reply->text, text, length + 1);
    reply->text_length = static_cast<int32_t>(length);
    return true;
}

// The filters as the dialog takes them: pairs of texts, each ended by a 0 byte, and one more.
std::string filter_list(const PlatformDialogRequest& r) {
    std::string list;
    for (int32_t i = 0; i < r.filter_count; ++i) {
        // One filter "Text" with "*.txt" becomes Text 0 *.txt 0 0, where the last 0 ends the whole
        // list.
        list.append(r.filters[i].description ? r.filters[i].description : "").push_back(0);
        list.append(r.filters[i].wildcards ? r.filters[i].wildcards : "").push_back(0);
    }
    list.push_back(0);
    return list;
}

int32_t display_resolution() {
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!dc) return 0;
    const int32_t resolution = GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
    return resolution;
}

bool show_colour(const PlatformDialogRequest& r, PlatformDialogReply* reply) {
    // ChooseColorA edits this array in place, so working on a copy keeps the request unchanged.
    // Without colours in the request the slots start at 0, black.
    COLORREF custom[PLATFORM_DIALOG_CUSTOM_COLOURS] = {};
    for (int32_t i = 0; r.custom_colours && i < PLATFORM_DIALOG_CUSTOM_COLOURS; ++i) {
        custom[i] = static_cast<COLORREF>(r.custom_colours[i]);
    }
    CHOOSECOLORA c;
    std::memset(&c, 0, sizeof c);
    c.lStructSize = sizeof c;
    c.hwndOwner = GetForegroundWindow();
    c.rgbResult = static_cast<COLORREF>(r.colour);
    c.lpCustColors = custom;
    c.Flags = CC_RGBINIT;
    // Cancel returns before the reply is touched, so edits to the custom colours are dropped as
    // well.
    if (!ChooseColorA(&c)) return false;
    reply->colour = static_cast<int32_t>(c.rgbResult);
    reply->has_colour = true;
    for (int32_t i = 0; i < PLATFORM_DIALOG_CUSTOM_COLOURS; ++i) {
        reply->custom_colours[i] = static_cast<int32_t>(custom[i]);
    }
    reply->has_custom_colours = true;
    return true;
}

bool show_font(const PlatformDialogRequest& r, PlatformDialogReply* reply) {
    LOGFONTA font;
    std::memset(&font, 0, sizeof font);
    if (r.face) std::strncpy(font.lfFaceName, r.face, sizeof font.lfFaceName - 1);
    const int32_t resolution = display_resolution();
    if (r.size_tenths > 0 && resolution > 0) {
        // An inch has 720 tenths of a point: 120 tenths at 96 dots per inch give 120 * 96 / 720 =
        // 16, so -16. The minus sign asks for character height, not cell height; a size of 0
        // leaves lfHeight at 0, the default height.
        font.lfHeight = -MulDiv(r.size_tenths, resolution, 720);
    }
    CHOOSEFONTA c;
    std::memset(&c, 0, sizeof c);
    c.lStructSize = sizeof c;
    c.hwndOwner = GetForegroundWindow();
    c.lpLogFont = &font;
    c.Flags = CF_INITTOLOGFONTSTRUCT | CF_BOTH | (r.effects ? CF_EFFECTS : 0);
    if (!ChooseFontA(&c) || !reply_text(reply, font.lfFaceName)) return false;
    reply->size_tenths = c.iPointSize;
    reply->weight = static_cast<int32_t>(font.lfWeight);
    reply->italic = font.lfItalic != 0;
    // The dialog offers a colour only with CF_EFFECTS, so without it there is none to report.
    if (r.effects) {
        reply->colour = static_cast<int32_t>(c.rgbColors);
        reply->has_colour = true;
    }
    return true;
}

bool show_file(const PlatformDialogRequest& r, bool save, PlatformDialogReply* reply) {
    char file[FILE_BUFFER];
    std::memset(file, 0, sizeof file);
    if (r.name) std::strncpy(file, r.name, sizeof file - 1);
    // The dialog reads the list through o.lpstrFilter, so this string must live until the call
    // returns.
    const std::string filters = filter_list(r);
    OPENFILENAMEA o;
    std::memset(&o, 0, sizeof o);
    o.lStructSize = OPENFILENAME_SIZE_VERSION_400A; // without the Windows 2000 additions
    o.hwndOwner = GetForegroundWindow();
    o.lpstrFilter = r.filter_count > 0 ? filters.data() : nullptr;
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
    // reply->text has a size of its own, so a path that fitted the dialog's buffer is checked
    // again here.
    return reply_text(reply, file);
}

// Runs inside the folder browser: data is the lParam set in show_folder, the starting folder. TRUE
// says that the message carries a path and not an item list; a null folder leaves the browser's
// own start.
int CALLBACK folder_selected(HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data) {
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
    }
    return 0;
}

using BrowseFunction = LPITEMIDLIST(WINAPI*)(LPBROWSEINFOA);
using PathFunction = BOOL(WINAPI*)(LPCITEMIDLIST, LPSTR);

// Tries the plain export name before the one ending in A; the result is null when the library has
// neither, which show_folder checks.
FARPROC shell_function(HMODULE shell, const char* name, const char* ansi_name) {
    FARPROC function = GetProcAddress(shell, name);
    return function ? function : GetProcAddress(shell, ansi_name);
}

bool show_folder(const PlatformDialogRequest& r, PlatformDialogReply* reply) {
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
            // This fails for items that are no place in the file system, and chosen then stays
            // false.
            chosen = path_of(item, path) != FALSE;
            CoTaskMemFree(item);
            std::string folder = path;
            if (!folder.empty() && folder.back() != '\\') folder += '\\';
            chosen = chosen && reply_text(reply, folder.c_str());
        }
    }
    // Unloading comes last because browse and path_of point into the library.
    FreeLibrary(shell);
    return chosen;
}

bool show_printer(PlatformDialogReply* reply) {
    PRINTDLGA p;
    std::memset(&p, 0, sizeof p);
    p.lStructSize = sizeof p;
    p.Flags = PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE;
    p.nCopies = 1;
    if (!PrintDlgA(&p)) return false;
    // With PD_USEDEVMODECOPIESANDCOLLATE the copies are read from the DEVMODE; 1 stands when there
    // is none or it cannot be locked.
    reply->copies = 1;
    if (p.hDevMode) {
        if (auto* mode = static_cast<DEVMODEA*>(GlobalLock(p.hDevMode))) {
            reply->copies = mode->dmCopies;
            GlobalUnlock(p.hDevMode);
        }
    }
    return true;
}

} // namespace

// An unknown kind gives false just as a cancel does, so the caller cannot tell the two apart.
bool win32_dialog(const PlatformDialogRequest* request, PlatformDialogReply* reply) {
    switch (request->kind) {
    case PLATFORM_DIALOG_RESOLUTION:
        reply->resolution = display_resolution();
        return reply->resolution > 0;
    case PLATFORM_DIALOG_COLOUR:
        return show_colour(*request, reply);
    case PLATFORM_DIALOG_FONT:
        return show_font(*request, reply);
    case PLATFORM_DIALOG_OPEN_FILE:
        return show_file(*request, false, reply);
    case PLATFORM_DIALOG_SAVE_FILE:
        return show_file(*request, true, reply);
    case PLATFORM_DIALOG_FOLDER:
        return show_folder(*request, reply);
    case PLATFORM_DIALOG_PRINTER:
        return show_printer(reply);
    default:
        return false;
    }
}
