// DirectDraw 7's object and the surface helpers the display's files share: a described surface,
// its pixel layout, a black fill and the picture's copy through Lock.
#include "platform/win32/win32_display_loss.h"
#include "platform/win32/win32_display_parts.h"

#include <algorithm>
#include <cstring>

// One DirectDraw object is created on first need and kept in the display state for later calls.
// The other helpers work on surfaces given by the caller: they find the pixel layout, fill with
// black, or lock the surface and let win32_copy_picture write the rows. A failed creation stores
// nothing, so the next call tries again.
bool win32_ddraw_ready() {
    Win32Display& d = win32_display();
    if (d.ddraw) return true;
    void* object = nullptr;
    if (DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr) != DD_OK) return false;
    d.ddraw = static_cast<LPDIRECTDRAW7>(object);
    return true;
}

DDSURFACEDESC2 win32_surface_description() {
    DDSURFACEDESC2 description;
    std::memset(&description, 0, sizeof description);
    // DirectDraw checks dwSize to identify the structure's version and rejects a call where it is
    // not set.
    description.dwSize = sizeof description;
    return description;
}

Win32PixelLayout win32_surface_layout(LPDIRECTDRAWSURFACE7 surface, int32_t picture_depth) {
    DDPIXELFORMAT format;
    std::memset(&format, 0, sizeof format);
    format.dwSize = sizeof format;
    if (surface->GetPixelFormat(&format) != DD_OK) return WIN32_PIXELS_SAME;
    return win32_pixel_layout(picture_depth, static_cast<int32_t>(format.dwRGBBitCount),
                              format.dwRBitMask, format.dwGBitMask, format.dwBBitMask);
}

void win32_surface_fill_black(LPDIRECTDRAWSURFACE7 surface, RECT* area) {
    if (!surface) return;
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0;
    // A null area fills the whole surface. Colour 0 is black in any RGB layout, so no conversion
    // is needed.
    surface->Blt(area, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

HRESULT win32_surface_copy(LPDIRECTDRAWSURFACE7 surface, const PlatformImage& picture,
                           Win32PixelLayout layout, const PlatformGamma* gamma) {
    // The caller gets the same code as for a real loss, before the surface is touched.
    if (win32_loss_answers()) return DDERR_SURFACELOST;
    DDSURFACEDESC2 description = win32_surface_description();
    HRESULT result = surface->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
    if (result != DD_OK) return result;
    PlatformImage clipped = picture;
    // Only the size is clipped, not the pitch: an 800-pixel row on a 640-pixel surface loses its
    // right 160 pixels, and the next row still starts correctly.
    clipped.width = std::min<int32_t>(picture.width, static_cast<int32_t>(description.dwWidth));
    clipped.height = std::min<int32_t>(picture.height, static_cast<int32_t>(description.dwHeight));
    win32_copy_picture(clipped, static_cast<uint8_t*>(description.lpSurface),
                       static_cast<int32_t>(description.lPitch), layout, gamma);
    surface->Unlock(nullptr);
    return DD_OK;
}
