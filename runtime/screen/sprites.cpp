// The sprite table: start-up, loading, freeing and reloading slots.
#include "runtime/core/heap.h"
#include "runtime/screen/bmp_decoder.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/surface.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct SpriteTable {
    SpriteSlot* slots;
    int32_t count;
};

SpriteTable sprite_table = {nullptr, 0};
// Paths are copied here before a reload, because the load first frees the slot's own copy.
char reload_path[SPRITE_PATH_SIZE];

} // namespace

SpriteSlot* sprite_slot(int32_t slot) {
    if (!sprite_table.slots || slot < 0 || slot >= sprite_table.count) return nullptr;
    return &sprite_table.slots[slot];
}

int32_t sprite_slot_count() {
    return sprite_table.count;
}

int32_t sprites_init(int32_t max_slot) {
    DisplayState& d = display_state();
    d.refresh_rate = 0;
    d.frame_rate = 0;
    d.light_tint[0] = d.light_tint[1] = d.light_tint[2] = 0;
    d.buffered = 0;

    const int64_t count = int64_t{max_slot} + 1;
    sprite_table = {nullptr, 0};
    if (count >= 1 && count <= INT32_MAX / static_cast<int64_t>(sizeof(SpriteSlot))) {
        auto* slots = static_cast<SpriteSlot*>(
            heap_alloc(static_cast<size_t>(count) * sizeof(SpriteSlot), true));
        if (slots) sprite_table = {slots, static_cast<int32_t>(count)};
    }
    return sprite_table.slots ? 1 : 0;
}

int32_t sprite_load(int32_t slot, int32_t mode, const char* path) {
    SpriteSlot* s = sprite_slot(slot);
    if (!s) return 0;
    sprite_free(slot);
    if (!path || std::strlen(path) >= SPRITE_PATH_SIZE) return 0;
    return bmp_load(*s, mode, path);
}

int32_t sprite_reload(int32_t slot) {
    SpriteSlot* s = sprite_slot(slot);
    if (!s || !s->path) return 0;
    std::strncpy(reload_path, s->path, SPRITE_PATH_SIZE - 1);
    reload_path[SPRITE_PATH_SIZE - 1] = 0;
    return sprite_load(slot, s->mode, reload_path);
}

void sprite_free(int32_t slot) {
    SpriteSlot* s = sprite_slot(slot);
    if (!s || !s->surface) return;
    surface_release(s->surface);
    std::free(s->path);
    s->path = nullptr;
    s->surface = nullptr;
}

void sprites_free_all() {
    for (int32_t slot = 0; slot < sprite_table.count; ++slot) sprite_free(slot);
}

void sprite_reload_all() {
    for (int32_t slot = 0; slot < sprite_table.count; ++slot) {
        const SpriteSlot& s = sprite_table.slots[slot];
        if (s.surface && s.depth != MASK_DEPTH && s.mode == SPRITE_MODE_DEFAULT)
            sprite_reload(slot);
    }
}
