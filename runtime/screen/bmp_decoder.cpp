// The BMP decoder: the header read through the platform from its own bytes, then the rows it
// describes into a buffer of their size; the rows converted to the display's format.
#include "runtime/screen/bmp_decoder.h"

#include "platform/pixel_format.h"
#include "platform/platform.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/surface.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The header fields the loader reads end with the compression field at offset 30.
constexpr size_t BMP_HEADER_END = 34;

// The largest picture the loader accepts, a side and in all: a header asking for more is refused
// before its rows are read or anything is allocated, as a decompression bomb would be.
constexpr int32_t BMP_MAX_SIDE = 16384;
constexpr int64_t BMP_MAX_PIXELS = int64_t{64} * 1024 * 1024;

// The stored rows of a BMP file in memory: `bytes` holds `size` bytes read from the pixel offset.
struct RowBytes {
    uint8_t* bytes;
    int64_t size;
};

// An open BMP file and its size (-1 when the platform cannot tell it).
struct BmpFile {
    PlatformFile* handle;
    int64_t size;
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

// The header asks for no more pixels than the loader accepts.
bool within_bounds(const BmpHeader& header) {
    return header.width <= BMP_MAX_SIDE && header.height <= BMP_MAX_SIDE &&
           int64_t{header.width} * header.height <= BMP_MAX_PIXELS;
}

// Reads the `layout.total` bytes of rows at the header's pixel offset into a buffer of that
// size; empty when they do not lie inside the file or cannot be read whole.
RowBytes read_rows(const BmpFile& file, const BmpHeader& header, const RowLayout& layout) {
    RowBytes rows = {nullptr, 0};
    if (int64_t{header.pixel_offset} + layout.total > file.size) return rows;
    auto* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(layout.total) + 1));
    if (!bytes) return rows;
    const Platform* host = platform();
    if (host->file_read(file.handle, header.pixel_offset, bytes, layout.total) != layout.total) {
        std::free(bytes);
        return rows;
    }
    return {bytes, layout.total};
}

// Source row r (the first stored row is the bottom of the picture) at its place in the target.
const uint8_t* source_row(const RowBytes& rows, const RowLayout& layout, int32_t r) {
    return rows.bytes + static_cast<size_t>(layout.stride) * r;
}

uint8_t* target_row(const Surface* surface, int32_t r) {
    return surface->pixels +
           static_cast<size_t>(surface->height - 1 - r) * static_cast<size_t>(surface->pitch);
}

void convert_copy_rows(const RowBytes& rows, const BmpHeader& header, const RowLayout& layout,
                       Surface* target) {
    for (int32_t r = 0; r < header.height; ++r) {
        std::memcpy(target_row(target, r), source_row(rows, layout, r),
                    static_cast<size_t>(layout.row_bytes));
    }
}

// 24-bit B,G,R to 5-6-5 by truncation.
void convert_24_to_16(const RowBytes& rows, const BmpHeader& header, const RowLayout& layout,
                      Surface* target) {
    for (int32_t r = 0; r < header.height; ++r) {
        const uint8_t* from = source_row(rows, layout, r);
        auto* to = reinterpret_cast<uint16_t*>(target_row(target, r));
        for (int32_t i = 0; i < header.width; ++i, from += 3) {
            to[i] = rgb565_pack(from[2], from[1], from[0]);
        }
    }
}

// 24-bit pixels into the low three bytes of 4-byte pixels; the fourth byte is left as it is.
void convert_24_to_32(const RowBytes& rows, const BmpHeader& header, const RowLayout& layout,
                      Surface* target) {
    for (int32_t r = 0; r < header.height; ++r) {
        const uint8_t* from = source_row(rows, layout, r);
        uint8_t* to = target_row(target, r);
        for (int32_t i = 0; i < header.width; ++i) std::memcpy(to + i * 4, from + i * 3, 3);
    }
}

// Mode 2: the raw 8-bit values as a top-down block of `width` bytes a row.
int32_t load_mask(SpriteSlot& slot, const BmpFile& file, const BmpHeader& header) {
    if (header.bits_per_pixel != 8) return 0;
    slot.depth = MASK_DEPTH;
    RowLayout layout;
    if (!row_layout(header.width, header.height, 1, &layout)) return 0;
    RowBytes rows = {nullptr, 0};
    if (header.compression == 0) {
        rows = read_rows(file, header, layout);
        if (!rows.bytes) return 0;
    }
    Surface* block = surface_create(header.width, header.height, 8, true);
    int32_t result = 0;
    if (block) {
        slot.surface = block;
        if (rows.bytes) convert_copy_rows(rows, header, layout, block);
        result = rows.bytes ? 1 : 0;
    }
    std::free(rows.bytes);
    return result;
}

bool depth_accepted(int32_t file_depth, int32_t display_depth) {
    if (file_depth == 8) return display_depth == 8;
    if (file_depth == 24) return display_depth == 16 || display_depth == 24 || display_depth == 32;
    return false; // 16- and 32-bit files have no conversion
}

// Converts the rows into a surface of the display's depth.
int32_t fill_surface(Surface* surface, const RowBytes& rows, const BmpHeader& header,
                     const RowLayout& layout) {
    if (surface_lock(surface, nullptr, nullptr) != SURFACE_OK) return 0;
    switch (display_state().depth) {
    case 16:
        convert_24_to_16(rows, header, layout, surface);
        break;
    case 32:
        convert_24_to_32(rows, header, layout, surface);
        break;
    default: // 8 from 8, 24 from 24: the bytes as they are
        convert_copy_rows(rows, header, layout, surface);
        break;
    }
    surface_unlock(surface);
    surface->colour_key = true;
    return 1;
}

// Modes 0, 1 and any other: a surface in the display's format.
int32_t load_surface(SpriteSlot& slot, int32_t mode, const BmpFile& file, const BmpHeader& header) {
    const int32_t display_depth = display_state().depth;
    if (!depth_accepted(header.bits_per_pixel, display_depth)) return 0;
    RowLayout layout;
    if (!row_layout(header.width, header.height, header.bits_per_pixel / 8, &layout)) return 0;
    RowBytes rows = {nullptr, 0};
    if (header.compression == 0) {
        rows = read_rows(file, header, layout);
        if (!rows.bytes) return 0;
    }
    Surface* surface =
        surface_create(header.width, header.height, display_depth, mode == SPRITE_MODE_SYSMEM);
    int32_t result = 0;
    if (surface) {
        slot.surface = surface;
        if (rows.bytes) result = fill_surface(surface, rows, header, layout);
    }
    std::free(rows.bytes);
    return result;
}

// Reads the header from the file's own first bytes: false when it is not a BMP's.
bool read_bmp_header(const BmpFile& file, BmpHeader* header) {
    uint8_t head[BMP_HEADER_END];
    if (file.size < int64_t{BMP_HEADER_END}) return false; // nothing describes the picture
    if (platform()->file_read(file.handle, 0, head, BMP_HEADER_END) != int64_t{BMP_HEADER_END})
        return false;
    if (head[0] != 'B' || head[1] != 'M') return false;
    *header = read_header(head);
    return true;
}

int32_t load_from_file(SpriteSlot& slot, int32_t mode, const char* path, const BmpFile& file) {
    BmpHeader header;
    if (!read_bmp_header(file, &header)) return 0;
    slot.width = header.width;
    slot.height = header.height;
    slot.depth = header.bits_per_pixel;
    slot.mode = mode;
    std::free(slot.path); // a copy an earlier failed load left behind
    slot.path = copy_text(path);
    if (header.width <= 0 || header.height <= 0 || !within_bounds(header)) return 0;
    if (mode == SPRITE_MODE_MASK) return load_mask(slot, file, header);
    return load_surface(slot, mode, file, header);
}

} // namespace

int32_t bmp_load(SpriteSlot& slot, int32_t mode, const char* path) {
    const Platform* host = platform();
    PlatformFile* handle = host->file_open(path);
    if (!handle) return 0;
    const BmpFile file = {handle, host->file_size(handle)};
    const int32_t result = load_from_file(slot, mode, path, file);
    host->file_close(handle);
    return result;
}
