// The picture's conversion into a screen's 32-bit XRGB pixels at any size: pixel-exact at whole
// multiples, sharp bilinear otherwise, one band of rows at a time. Free of any system's headers.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <vector>

// Each axis maps an output pixel to the source pixel it shows and, at the edge between two
// source pixels, the share (0..255 of 256) of the next one. Sharp bilinear: the source scaled up
// by the whole multiple that reaches the output's size, then scaled down to it bilinearly, so a
// source pixel stays a solid block and only the block edges blend. At a whole multiple no pixel
// blends and the picture is exact; below 1x it is a plain bilinear scale down.
struct PictureAxis {
    std::vector<int32_t> source;  // per output pixel
    std::vector<uint8_t> share;   // of source + 1; 0: that source pixel alone
    std::vector<int32_t> blended; // the output pixels whose share is not 0, in order
    int32_t factor;               // the output is this whole multiple of the source, 0: it is not
    // Scaled up by less than PICTURE_RUN_MAX, the same as runs: source pixel s shows alone in
    // run[s] output pixels, then blended with s + 1 in one more when edge[s] (its share) is not 0.
    bool runs;
    std::vector<uint8_t> run, edge;
};

// The longest run of one source pixel the runs describe (a line holds this many more pixels).
constexpr int32_t PICTURE_RUN_MAX = 8;

struct PictureScale {
    int32_t source_w, source_h, out_w, out_h;
    PictureAxis columns, rows;
    // Source rows scaled across, in XRGB, kept for the next output rows of the same call.
    std::vector<uint32_t> line[2];
    int32_t line_row[2];               // the source row each holds, -1: none
    std::vector<uint32_t> source_line; // one source row in XRGB
};

// Prepares the scale of a `source_w` x `source_h` picture to `out_w` x `out_h` (all above 0).
// Nothing happens when it is prepared for those sizes already.
void picture_scale_prepare(PictureScale* scale, int32_t source_w, int32_t source_h, int32_t out_w,
                           int32_t out_h);

// The output rows that show any of source rows first .. first + count - 1: *out_first and
// *out_count (0 when none).
void picture_scale_rows_of(const PictureScale& scale, int32_t first, int32_t count,
                           int32_t* out_first, int32_t* out_count);

// Converts output rows out_first .. out_first + out_count - 1 of `source` (any depth, through
// `gamma`; null: identity) into `destination`, the output's top-left pixel, rows `pitch` bytes
// apart. The source must be of the prepared size.
void picture_scale_rows(PictureScale* scale, const PlatformImage& source,
                        const PlatformGamma* gamma, uint32_t* destination, int32_t pitch,
                        int32_t out_first, int32_t out_count);

// One-off: the whole of `source` scaled to `width` x `height` into `destination`.
void picture_scale_image(const PlatformImage& source, const PlatformGamma* gamma,
                         uint32_t* destination, int32_t pitch, int32_t width, int32_t height);
