// The sprite table: start-up, the blend table, BMP loading in every mode, freeing and reloading.
#include "platform/platform.h"
#include "runtime/core/heap.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/surface.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

int32_t blend_table[256][256];

namespace {

// Paths are copied here before a reload, because the load first frees the slot's own copy.
constexpr size_t RELOAD_PATH_SIZE = 500;

// The header fields the loader reads end with the compression field at offset 30.
constexpr size_t BMP_HEADER_END = 34;

struct SpriteTable {
    SpriteSlot* slots;
    int32_t count;
};

SpriteTable sprite_table = {nullptr, 0};
char reload_path[RELOAD_PATH_SIZE];

// A BMP file in memory: `size` is the file's size, `bytes` its first bytes up to where its
// header says the rows end (never past the end of the file).
struct FileBytes {
    uint8_t* bytes;
    size_t size;
};

// The header fields of a BMP file.
struct BmpHeader {
    uint32_t pixel_offset;
    int32_t width, height;
    int32_t bits_per_pixel;
    uint32_t compression;
};

// Stored rows: `stride` bytes apart (each padded to a multiple of 4), `total` bytes in all.
struct RowLayout {
    int64_t row_bytes, stride, total;
};

void build_blend_table() {
    for (int32_t i = 0; i < 256; ++i) {
        for (int32_t j = 0; j < 256; ++j) blend_table[i][j] = (i * 256) / (65280 / (j + 1));
    }
}

uint32_t read_u32(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

uint16_t read_u16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

BmpHeader read_header(const uint8_t* bytes) {
    BmpHeader header;
    header.pixel_offset = read_u32(bytes + 10);
    header.width = static_cast<int32_t>(read_u32(bytes + 18));
    header.height = static_cast<int32_t>(read_u32(bytes + 22));
    header.bits_per_pixel = read_u16(bytes + 28);
    header.compression = read_u32(bytes + 30);
    return header;
}

char* copy_text(const char* text) {
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

// False when a row or the whole picture would not fit 32 bits.
bool row_layout(int32_t width, int32_t height, int32_t bytes_per_pixel, RowLayout* layout) {
    layout->row_bytes = int64_t{width} * bytes_per_pixel;
    layout->stride = (layout->row_bytes + 3) & ~int64_t{3};
    // The stride is tested first: a wide row times a tall picture would overflow even 64 bits.
    if (layout->stride > INT32_MAX) return false;
    layout->total = layout->stride * height;
    return layout->total <= INT32_MAX;
}

// Where the rows the header describes end, within a file of `size` bytes; the header's own end
// when it describes no rows.
int64_t bmp_extent(const BmpHeader& header, int64_t size) {
    RowLayout layout;
    const int32_t bytes_per_pixel = header.bits_per_pixel >= 8 ? header.bits_per_pixel / 8 : 1;
    if (header.width <= 0 || header.height <= 0 ||
        !row_layout(header.width, header.height, bytes_per_pixel, &layout)) {
        return BMP_HEADER_END;
    }
    return std::min(size, int64_t{header.pixel_offset} + layout.total);
}

// Reads a BMP file through the platform: its header first, and only when that is a BMP's, the
// bytes up to where the header says its rows end, so a huge file costs no more than its header.
FileBytes read_bmp_file(const char* path) {
    FileBytes file = {nullptr, 0};
    const Platform* host = platform();
    PlatformFile* f = host->file_open(path);
    if (!f) return file;
    const int64_t size = host->file_size(f);
    uint8_t head[BMP_HEADER_END];
    if (size >= int64_t{BMP_HEADER_END} && size <= INT32_MAX &&
        host->file_read(f, 0, head, BMP_HEADER_END) == int64_t{BMP_HEADER_END} && head[0] == 'B' &&
        head[1] == 'M') {
        const int64_t extent = bmp_extent(read_header(head), size);
        auto* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(extent) + 1));
        if (bytes && host->file_read(f, 0, bytes, extent) == extent) {
            file = {bytes, static_cast<size_t>(size)};
        } else {
            std::free(bytes);
        }
    }
    host->file_close(f);
    return file;
}

// The rows the header promises lie inside the file.
bool rows_inside(const FileBytes& file, const BmpHeader& header, const RowLayout& layout) {
    return int64_t{header.pixel_offset} + layout.total <= static_cast<int64_t>(file.size);
}

// Source row r (the first stored row is the bottom of the picture) at its place in the target.
const uint8_t* source_row(const FileBytes& file, const BmpHeader& header, const RowLayout& layout,
                          int32_t r) {
    return file.bytes + header.pixel_offset + static_cast<size_t>(layout.stride) * r;
}

uint8_t* target_row(const Surface* surface, int32_t r) {
    return surface->pixels +
           static_cast<size_t>(surface->height - 1 - r) * static_cast<size_t>(surface->pitch);
}

void convert_copy_rows(const FileBytes& file, const BmpHeader& header, const RowLayout& layout,
                       Surface* target) {
    for (int32_t r = 0; r < header.height; ++r) {
        std::memcpy(target_row(target, r), source_row(file, header, layout, r),
                    static_cast<size_t>(layout.row_bytes));
    }
}

// 24-bit B,G,R to 5-6-5 by truncation.
void convert_24_to_16(const FileBytes& file, const BmpHeader& header, const RowLayout& layout,
                      Surface* target) {
    for (int32_t r = 0; r < header.height; ++r) {
        const uint8_t* from = source_row(file, header, layout, r);
        auto* to = reinterpret_cast<uint16_t*>(target_row(target, r));
        for (int32_t i = 0; i < header.width; ++i, from += 3) {
            to[i] = static_cast<uint16_t>(((from[2] >> 3) << 11) + ((from[1] >> 2) << 5) +
                                          (from[0] >> 3));
        }
    }
}

// 24-bit pixels into the low three bytes of 4-byte pixels; the fourth byte is left as it is.
void convert_24_to_32(const FileBytes& file, const BmpHeader& header, const RowLayout& layout,
                      Surface* target) {
    for (int32_t r = 0; r < header.height; ++r) {
        const uint8_t* from = source_row(file, header, layout, r);
        uint8_t* to = target_row(target, r);
        for (int32_t i = 0; i < header.width; ++i) std::memcpy(to + i * 4, from + i * 3, 3);
    }
}

// Mode 2: the raw 8-bit values as a top-down block of `width` bytes a row.
int32_t load_mask(SpriteSlot& slot, const FileBytes& file, const BmpHeader& header) {
    if (header.bits_per_pixel != 8) return 0;
    slot.depth = MASK_DEPTH;
    RowLayout layout;
    if (!row_layout(header.width, header.height, 1, &layout)) return 0;
    if (header.compression == 0 && !rows_inside(file, header, layout)) return 0;
    Surface* block = surface_create(header.width, header.height, 8, true);
    if (!block) return 0;
    slot.surface = block;
    if (header.compression != 0) return 0;
    convert_copy_rows(file, header, layout, block);
    return 1;
}

bool depth_accepted(int32_t file_depth, int32_t display_depth) {
    if (file_depth == 8) return display_depth == 8;
    if (file_depth == 24) return display_depth == 16 || display_depth == 24 || display_depth == 32;
    return false; // 16- and 32-bit files have no conversion
}

// Modes 0, 1 and any other: a surface in the display's format.
int32_t load_surface(SpriteSlot& slot, int32_t mode, const FileBytes& file,
                     const BmpHeader& header) {
    const int32_t display_depth = display_state().depth;
    if (!depth_accepted(header.bits_per_pixel, display_depth)) return 0;
    RowLayout layout;
    if (!row_layout(header.width, header.height, header.bits_per_pixel / 8, &layout)) return 0;
    if (header.compression == 0 && !rows_inside(file, header, layout)) return 0;
    Surface* surface =
        surface_create(header.width, header.height, display_depth, mode == SPRITE_MODE_SYSMEM);
    if (!surface) return 0;
    slot.surface = surface;
    if (header.compression != 0) return 0;
    if (surface_lock(surface, nullptr, nullptr) != SURFACE_OK) return 0;
    switch (display_depth) {
    case 16:
        convert_24_to_16(file, header, layout, surface);
        break;
    case 32:
        convert_24_to_32(file, header, layout, surface);
        break;
    default: // 8 from 8, 24 from 24: the bytes as they are
        convert_copy_rows(file, header, layout, surface);
        break;
    }
    surface_unlock(surface);
    surface->colour_key = true;
    return 1;
}

int32_t load_from_file(SpriteSlot& slot, int32_t mode, const char* path, const FileBytes& file) {
    if (file.size < 2 || file.bytes[0] != 'B' || file.bytes[1] != 'M') return 0;
    if (file.size < BMP_HEADER_END) return 0; // nothing describes the picture
    const BmpHeader header = read_header(file.bytes);
    slot.width = header.width;
    slot.height = header.height;
    slot.depth = header.bits_per_pixel;
    slot.mode = mode;
    std::free(slot.path); // a copy an earlier failed load left behind
    slot.path = copy_text(path);
    if (header.width <= 0 || header.height <= 0) return 0;
    if (mode == SPRITE_MODE_MASK) return load_mask(slot, file, header);
    return load_surface(slot, mode, file, header);
}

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
    d.fill_colour = 0;
    build_blend_table();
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
    d.ddraw = true; // our display object needs nothing from the host
    return sprite_table.slots ? 1 : 0;
}

int32_t sprite_load(int32_t slot, int32_t mode, const char* path) {
    SpriteSlot* s = sprite_slot(slot);
    if (!s) return 0;
    sprite_free(slot);
    if (!path || std::strlen(path) >= RELOAD_PATH_SIZE) return 0;
    const FileBytes file = read_bmp_file(path);
    if (!file.bytes) return 0;
    const int32_t result = load_from_file(*s, mode, path, file);
    std::free(file.bytes);
    return result;
}

int32_t sprite_reload(int32_t slot) {
    SpriteSlot* s = sprite_slot(slot);
    if (!s || !s->path) return 0;
    std::strncpy(reload_path, s->path, RELOAD_PATH_SIZE - 1);
    reload_path[RELOAD_PATH_SIZE - 1] = 0;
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
