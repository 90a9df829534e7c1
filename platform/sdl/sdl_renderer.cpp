// The SDL host's choice of a GPU renderer, made without building one that would not be used, and
// its present through a streaming texture.
#include "platform/sdl/sdl_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <initializer_list>

namespace {

bool gl_loaded = false; // our hold on the GL driver, given back at sdl_renderer_quit

// A GPU shows itself as a render node (/dev/dri/renderD128 and on). Without one, every GL is a
// software one, slower than our own conversion and tens of megabytes larger.
bool gpu_render_node_present() {
    DIR* dri = opendir("/dev/dri");
    if (!dri) return false;
    bool found = false;
    while (const dirent* entry = readdir(dri)) {
        if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
            found = true;
            break;
        }
    }
    closedir(dri);
    return found;
}

// A GL renderer that runs on the processor (Mesa's llvmpipe and kin, as under Xvfb even on a
// machine with a GPU) scales more slowly than our own one-pass conversion.
bool renderer_runs_on_processor(const SDL_RendererInfo& info) {
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name =
        get_string ? reinterpret_cast<const char*>(get_string(GL_RENDERER_NAME)) : nullptr;
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (std::strstr(name, soft)) return true;
    }
    return false;
}

// The texture to scale into `box`: the 1x picture where the box is a whole multiple of it or
// smaller (nothing to blend but where it must), else the picture enlarged by the smallest whole
// multiple that reaches the box, drawn without blending into a target texture that is then
// scaled down bilinearly. Without target textures, the 1x picture scaled bilinearly.
SDL_Texture* enlarged_picture(SdlRenderer* r, int32_t width, int32_t height,
                              const PictureArea& box) {
    const bool whole = box.w % width == 0 && box.h % height == 0;
    if (whole || box.w < width) {
        SDL_SetTextureScaleMode(r->texture, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        return r->texture;
    }
    const int32_t scale = std::max((box.w + width - 1) / width, (box.h + height - 1) / height);
    if (scale != r->enlarged_scale) {
        if (r->enlarged) SDL_DestroyTexture(r->enlarged);
        r->enlarged = SDL_CreateTexture(r->renderer, SDL_PIXELFORMAT_RGB888,
                                        SDL_TEXTUREACCESS_TARGET, width * scale, height * scale);
        r->enlarged_scale = r->enlarged ? scale : 0;
        if (r->enlarged) SDL_SetTextureScaleMode(r->enlarged, SDL_ScaleModeLinear);
    }
    SDL_SetTextureScaleMode(r->texture, SDL_ScaleModeNearest);
    if (!r->enlarged || SDL_SetRenderTarget(r->renderer, r->enlarged) != 0) {
        SDL_SetTextureScaleMode(r->texture, SDL_ScaleModeLinear);
        return r->texture;
    }
    SDL_RenderCopy(r->renderer, r->texture, nullptr, nullptr);
    SDL_SetRenderTarget(r->renderer, nullptr);
    return r->enlarged;
}

} // namespace

bool sdl_renderer_create(SDL_Window* window, int32_t width, int32_t height, SdlRenderer* out) {
    *out = {};
    const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    if (!chosen && !gpu_render_node_present()) return false;
    // Loaded once for the process, so that closing a display does not unload the GL driver
    // and load it again at the next open.
    if (!gl_loaded) gl_loaded = SDL_GL_LoadLibrary(nullptr) == 0;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    out->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!out->renderer) return false;
    SDL_RendererInfo info;
    const bool software = SDL_GetRendererInfo(out->renderer, &info) != 0 ||
                          (info.flags & SDL_RENDERER_SOFTWARE) != 0 ||
                          (!chosen && renderer_runs_on_processor(info));
    if (!software) {
        out->texture = SDL_CreateTexture(out->renderer, SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STREAMING, width, height);
        if (out->texture) SDL_SetTextureScaleMode(out->texture, SDL_ScaleModeNearest);
    }
    if (!out->texture) {
        sdl_renderer_destroy(out);
        return false;
    }
    return true;
}

void sdl_renderer_destroy(SdlRenderer* r) {
    if (r->enlarged) SDL_DestroyTexture(r->enlarged);
    if (r->texture) SDL_DestroyTexture(r->texture);
    if (r->renderer) SDL_DestroyRenderer(r->renderer);
    *r = {};
}

bool sdl_renderer_present(SdlRenderer* r, const PlatformImage* back, const PlatformGamma* gamma,
                          int32_t width, int32_t height, bool whole_multiples) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(r->texture, nullptr, &pixels, &pitch) != 0) return false;
    picture_scale_image(*back, gamma, static_cast<uint32_t*>(pixels), pitch, width, height);
    SDL_UnlockTexture(r->texture);
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(r->renderer, &out_w, &out_h) != 0) return false;
    const PictureArea at = picture_fit(out_w, out_h, width, height, whole_multiples);
    const SDL_Rect place{at.x, at.y, at.w, at.h};
    SDL_Texture* shown = enlarged_picture(r, width, height, at);
    SDL_SetRenderDrawColor(r->renderer, 0, 0, 0, 255);
    SDL_RenderClear(r->renderer);
    SDL_RenderCopy(r->renderer, shown, nullptr, &place);
    SDL_RenderPresent(r->renderer);
    return true;
}

void sdl_renderer_quit() {
    if (gl_loaded) SDL_GL_UnloadLibrary();
    gl_loaded = false;
}
