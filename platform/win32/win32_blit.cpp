// Blit targets: a window on DirectDraw's normal cooperative level, shown by copying the picture
// into a system-memory surface and blitting it, stretched, onto the clipped primary surface.
#include "platform/win32/win32_display_parts.h"

// Keeps one blit target for the process and draws pictures through it. Making a target ties the
// primary surface to a window with a clipper and creates an off-screen surface of the picture's
// size; presenting copies the picture there, then stretches it to the destination. A target must
// be made successfully before it is presented to, and released before it is made again, since
// making overwrites its pointers.
Win32BlitTarget& win32_blit_target() {
    static Win32BlitTarget target{};
    return target;
}

void win32_blit_release(Win32BlitTarget& t) {
    win32_release(t.source);
    win32_release(t.clipper);
    win32_release(t.primary);
    // Clearing the rest also forgets the window and size, so a caller comparing them sees no match
    // and makes the target anew.
    t = Win32BlitTarget{};
}

bool win32_blit_make(Win32BlitTarget& t, HWND window, int32_t width, int32_t height,
                     int32_t picture_depth) {
    Win32Display& d = win32_display();
    if (!win32_ddraw_ready()) return false;
    if (d.ddraw->SetCooperativeLevel(window, DDSCL_NORMAL) != DD_OK) return false;
    t.window = window;
    t.width = width;
    t.height = height;
    DDSURFACEDESC2 description = win32_surface_description();
    description.dwFlags = DDSD_CAPS;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    // The chain stops at the first failure, and win32_blit_release then drops whatever was already
    // created.
    bool ok = d.ddraw->CreateSurface(&description, &t.primary, nullptr) == DD_OK &&
              d.ddraw->CreateClipper(0, &t.clipper, nullptr) == DD_OK &&
              t.clipper->SetHWnd(0, window) == DD_OK && t.primary->SetClipper(t.clipper) == DD_OK;
    if (ok) {
        description = win32_surface_description();
        description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        description.dwWidth = static_cast<DWORD>(width);
        description.dwHeight = static_cast<DWORD>(height);
        ok = d.ddraw->CreateSurface(&description, &t.source, nullptr) == DD_OK;
    }
    if (!ok) {
        win32_blit_release(t);
        return false;
    }
    t.layout = win32_surface_layout(t.source, picture_depth);
    return true;
}

void win32_blit_present(Win32BlitTarget& t, const PlatformImage& picture, RECT destination,
                        const PlatformGamma* gamma) {
    if (win32_surface_copy(t.source, picture, t.layout, gamma) != DD_OK) return;
    RECT source{0, 0, picture.width, picture.height};
    HRESULT result = t.primary->Blt(&destination, t.source, &source, DDBLT_WAIT, nullptr);
    // A lost primary surface is only restored here; this picture is not drawn again, so the window
    // waits for the next present.
    if (result == DDERR_SURFACELOST) t.primary->Restore();
}
