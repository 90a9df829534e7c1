// Converts the picture to XRGB at any size: whole multiples by repetition, others sharp bilinear.
#include "platform/picture_scale.h"

#include "platform/pixel_format.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Colour tables for the last gamma ramp seen: one entry per 5-6-5 value, and one per channel
// value 0..255 for the other depths.
struct ConvertTables {
    bool ready;
    bool identity;
    PlatformGamma gamma;
    GammaTables8 channel;
    std::vector<uint32_t> from_565;
};

ConvertTables& tables() {
    static ConvertTables t{};
    return t;
}

bool ramp_is_identity(const GammaTables8& t) {
    for (int32_t v = 0; v < 256; ++v) {
        if (t.red[v] != v || t.green[v] != v || t.blue[v] != v) return false;
    }
    return true;
}

uint32_t xrgb(const GammaTables8& t, uint32_t red, uint32_t green, uint32_t blue) {
    return uint32_t{t.red[red]} << 16 | uint32_t{t.green[green]} << 8 | t.blue[blue];
}

// Rebuilds the tables when the ramp differs from the one they were made for.
const ConvertTables& tables_for(const PlatformGamma* gamma) {
    ConvertTables& t = tables();
    PlatformGamma wanted;
    if (gamma) {
        wanted = *gamma;
    } else {
        gamma_identity_ramp(&wanted);
    }
    if (t.ready && std::memcmp(&t.gamma, &wanted, sizeof wanted) == 0) return t;
    t.gamma = wanted;
    t.channel = gamma_tables8(&wanted);
    t.identity = ramp_is_identity(t.channel);
    t.from_565.resize(65536);
    for (uint32_t p = 0; p < 65536; ++p) {
        const Rgb888 c = rgb565_expand(static_cast<uint16_t>(p));
        t.from_565[p] = xrgb(t.channel, c.r, c.g, c.b);
    }
    t.ready = true;
    return t;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// 5-6-5 to XRGB without a table, each channel repeating its top bits in the low ones as
// rgb565_expand does. Built for AVX2 it beats the table (8 pixels a step); built for SSE2 alone
// it does not, so it runs only where the processor has AVX2 (bench/present_convert_bench.cpp
// shows the ways side by side).
inline uint32_t expand_565(uint32_t p) {
    const uint32_t r = ((p >> 8) & 0xF8) | (p >> 13);
    const uint32_t g = ((p >> 3) & 0xFC) | ((p >> 9) & 0x03);
    const uint32_t b = ((p << 3) & 0xF8) | ((p >> 2) & 0x07);
    return r << 16 | g << 8 | b;
}

__attribute__((target("avx2"))) void expand_565_row(const uint8_t* row, int32_t width,
                                                    uint32_t* out) {
    for (int32_t x = 0; x < width; ++x) {
        uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        out[x] = expand_565(v);
    }
}

// The same, each pixel twice: a 2x row in one pass.
__attribute__((target("avx2"))) void expand_565_row_twice(const uint8_t* row, int32_t width,
                                                          uint32_t* out) {
    for (int32_t x = 0; x < width; ++x) {
        uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        const uint32_t p = expand_565(v);
        out[2 * x] = p;
        out[2 * x + 1] = p;
    }
}

bool has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    return avx2;
}
#else
void expand_565_row(const uint8_t*, int32_t, uint32_t*) {}
void expand_565_row_twice(const uint8_t*, int32_t, uint32_t*) {}

bool has_avx2() {
    return false;
}
#endif

// One source row to XRGB, `width` pixels.
void convert_source_row(const ConvertTables& t, int32_t depth, const uint8_t* row, int32_t width,
                        uint32_t* out) {
    switch (depth) {
    case 16: {
        if (t.identity && has_avx2()) {
            expand_565_row(row, width, out);
            break;
        }
        const uint32_t* table = t.from_565.data();
        for (int32_t x = 0; x < width; ++x) {
            uint16_t p;
            std::memcpy(&p, row + x * 2, 2);
            out[x] = table[p];
        }
        break;
    }
    case 24:
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + x * 3;
            out[x] = xrgb(t.channel, p[2], p[1], p[0]);
        }
        break;
    case 32:
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, row + x * 4, 4);
            out[x] = t.identity ? p & 0xFFFFFF
                                : xrgb(t.channel, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
        break;
    default: // 8: palette indices with no palette, shown as grey levels
        for (int32_t x = 0; x < width; ++x) out[x] = xrgb(t.channel, row[x], row[x], row[x]);
        break;
    }
}

// `a` and `b` mixed, `share` / 256 of `b`, each channel on its own.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t share) {
    const uint32_t keep = 256 - share;
    const uint32_t rb = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * share) >> 8;
    const uint32_t g = ((a & 0x00FF00) * keep + (b & 0x00FF00) * share) >> 8;
    return (rb & 0xFF00FF) | (g & 0x00FF00);
}

// Two rows of `count` pixels mixed byte by byte, as blend does: a * keep + b * share is at most
// 255 * 256, so 16-bit lanes hold it and the loop becomes vector code.
void blend_rows(const uint32_t* a, const uint32_t* b, uint32_t share, int32_t count,
                uint32_t* out) {
    const auto* pa = reinterpret_cast<const uint8_t*>(a);
    const auto* pb = reinterpret_cast<const uint8_t*>(b);
    auto* po = reinterpret_cast<uint8_t*>(out);
    const auto keep = static_cast<uint16_t>(256 - share);
    const auto give = static_cast<uint16_t>(share);
    for (int32_t i = 0; i < count * 4; ++i) {
        po[i] = static_cast<uint8_t>(static_cast<uint16_t>(pa[i] * keep + pb[i] * give) >> 8);
    }
}

// The runs of an axis scaled up: in order, each source pixel's pure pixels, then at most one
// blended with the next.
void prepare_runs(PictureAxis* axis, int32_t n, int32_t m) {
    axis->run.assign(static_cast<size_t>(n), 0);
    axis->edge.assign(static_cast<size_t>(n), 0);
    axis->runs = m >= n;
    int32_t last = -1; // the source pixel the last output pixel came from
    for (int32_t i = 0; i < m && axis->runs; ++i) {
        const int32_t s = axis->source[static_cast<size_t>(i)];
        const uint8_t share = axis->share[static_cast<size_t>(i)];
        const auto at = static_cast<size_t>(s);
        // A pixel skipped, a second blend or a pure pixel after the blend: not runs.
        if (s < last || s > last + 1 || axis->edge[at] != 0) axis->runs = false;
        if (share != 0) {
            axis->edge[at] = share;
        } else if (++axis->run[at] >= PICTURE_RUN_MAX) {
            axis->runs = false;
        }
        last = s;
    }
}

void prepare_axis(PictureAxis* axis, int32_t n, int32_t m) {
    axis->source.resize(static_cast<size_t>(m));
    axis->share.resize(static_cast<size_t>(m));
    axis->blended.clear();
    axis->factor = m % n == 0 ? m / n : 0;
    const int64_t k = m >= n ? (m + n - 1) / n : 1; // the whole-multiple upscale
    const int64_t big = int64_t{n} * k;
    const int64_t den = 2 * int64_t{m};
    for (int32_t i = 0; i < m; ++i) {
        // The output pixel's centre on the upscaled picture, in pixels from the first centre.
        const int64_t num = (2 * int64_t{i} + 1) * big - m;
        int64_t at = num < 0 ? 0 : num / den;
        int64_t part = num < 0 ? 0 : num % den;
        if (at >= big - 1) at = big - 1, part = 0;
        const auto s0 = static_cast<int32_t>(at / k);
        const auto s1 = static_cast<int32_t>((at + 1) / k);
        int64_t share = s1 == s0 ? 0 : (part * 256 + den / 2) / den;
        share = std::min<int64_t>(share, 255);
        axis->source[static_cast<size_t>(i)] = s0;
        axis->share[static_cast<size_t>(i)] = static_cast<uint8_t>(share);
        if (share != 0) axis->blended.push_back(i);
    }
    prepare_runs(axis, n, m);
}

// Source row `row` in XRGB, scaled across into one of the two lines; answers that line.
const uint32_t* scaled_line(PictureScale* scale, const ConvertTables& t,
                            const PlatformImage& source, int32_t row) {
    for (int32_t i = 0; i < 2; ++i) {
        if (scale->line_row[i] == row) return scale->line[i].data();
    }
    // Replace the line that holds the row further up: rows are asked for top to bottom.
    const int32_t slot = scale->line_row[0] <= scale->line_row[1] ? 0 : 1;
    uint32_t* out = scale->line[slot].data();
    const uint32_t* in = scale->source_line.data();
    convert_source_row(t, source.depth, source.pixels + static_cast<ptrdiff_t>(row) * source.pitch,
                       source.width, scale->source_line.data());
    if (scale->columns.runs) {
        // Each source pixel written PICTURE_RUN_MAX times (two vector stores), the next one
        // over all but its run; the blend at the edge after it.
        const uint8_t* run = scale->columns.run.data();
        const uint8_t* edge = scale->columns.edge.data();
        const int32_t width = source.width;
        uint32_t* o = out;
        for (int32_t s = 0; s < width; ++s) {
            const uint32_t v = in[s];
            for (int32_t k = 0; k < PICTURE_RUN_MAX; ++k) o[k] = v;
            o += run[s];
            if (edge[s]) *o++ = blend(v, in[s + 1], edge[s]);
        }
    } else {
        // Every pixel from its source pixel, then the few at the blocks' edges blended.
        const int32_t* from = scale->columns.source.data();
        const uint8_t* share = scale->columns.share.data();
        for (int32_t x = 0; x < scale->out_w; ++x) out[x] = in[from[x]];
        for (const int32_t x : scale->columns.blended) {
            out[x] = blend(in[from[x]], in[from[x] + 1], share[x]);
        }
    }
    scale->line_row[slot] = row;
    return out;
}

// One output row at a whole multiple `factor` across, straight from the source row.
void repeat_row(const ConvertTables& t, const PlatformImage& source, const uint8_t* row,
                int32_t factor, uint32_t* out, uint32_t* staging) {
    if (factor == 1) {
        convert_source_row(t, source.depth, row, source.width, out);
        return;
    }
    if (factor == 2 && source.depth == 16 && t.identity && has_avx2()) {
        expand_565_row_twice(row, source.width, out);
        return;
    }
    convert_source_row(t, source.depth, row, source.width, staging);
    if (factor == 2) {
        for (int32_t x = 0; x < source.width; ++x) {
            out[2 * x] = staging[x];
            out[2 * x + 1] = staging[x];
        }
        return;
    }
    for (int32_t x = 0; x < source.width; ++x) {
        for (int32_t k = 0; k < factor; ++k) *out++ = staging[x];
    }
}

uint32_t* output_row(uint32_t* destination, int32_t pitch, int32_t y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(destination) +
                                       static_cast<ptrdiff_t>(y) * pitch);
}

} // namespace

void picture_scale_prepare(PictureScale* scale, int32_t source_w, int32_t source_h, int32_t out_w,
                           int32_t out_h) {
    if (scale->source_w == source_w && scale->source_h == source_h && scale->out_w == out_w &&
        scale->out_h == out_h) {
        return;
    }
    scale->source_w = source_w;
    scale->source_h = source_h;
    scale->out_w = out_w;
    scale->out_h = out_h;
    prepare_axis(&scale->columns, source_w, out_w);
    prepare_axis(&scale->rows, source_h, out_h);
    for (std::vector<uint32_t>& line : scale->line) {
        line.assign(static_cast<size_t>(out_w + PICTURE_RUN_MAX), 0);
    }
    scale->source_line.assign(static_cast<size_t>(source_w), 0);
}

void picture_scale_rows_of(const PictureScale& scale, int32_t first, int32_t count,
                           int32_t* out_first, int32_t* out_count) {
    const int32_t last = first + count - 1;
    int32_t begin = -1, end = -1;
    for (int32_t y = 0; y < scale.out_h; ++y) {
        const int32_t top = scale.rows.source[static_cast<size_t>(y)];
        const int32_t bottom = scale.rows.share[static_cast<size_t>(y)] ? top + 1 : top;
        if (bottom < first || top > last) continue;
        if (begin < 0) begin = y;
        end = y;
    }
    *out_first = begin < 0 ? 0 : begin;
    *out_count = begin < 0 ? 0 : end - begin + 1;
}

void picture_scale_rows(PictureScale* scale, const PlatformImage& source,
                        const PlatformGamma* gamma, uint32_t* destination, int32_t pitch,
                        int32_t out_first, int32_t out_count) {
    if (!source.pixels || source.width != scale->source_w || source.height != scale->source_h)
        return;
    const ConvertTables& t = tables_for(gamma);
    const int32_t from = std::max(0, out_first);
    const int32_t to = std::min(scale->out_h, out_first + out_count);
    const size_t row_bytes = static_cast<size_t>(scale->out_w) * 4;
    scale->line_row[0] = scale->line_row[1] = -1;
    const bool exact = scale->columns.factor > 0 && scale->rows.factor > 0;
    int32_t previous_source = -1;
    for (int32_t y = from; y < to; ++y) {
        uint32_t* out = output_row(destination, pitch, y);
        const int32_t row = scale->rows.source[static_cast<size_t>(y)];
        const uint8_t share = scale->rows.share[static_cast<size_t>(y)];
        if (exact) {
            if (row == previous_source) {
                std::memcpy(out, output_row(destination, pitch, y - 1), row_bytes);
            } else {
                repeat_row(t, source, source.pixels + static_cast<ptrdiff_t>(row) * source.pitch,
                           scale->columns.factor, out, scale->source_line.data());
            }
            previous_source = row;
            continue;
        }
        const uint32_t* top = scaled_line(scale, t, source, row);
        if (share == 0) {
            std::memcpy(out, top, row_bytes);
            continue;
        }
        // The line of `row` stays held: the one replaced is the other, further up.
        const uint32_t* bottom = scaled_line(scale, t, source, row + 1);
        blend_rows(top, bottom, share, scale->out_w, out);
    }
}

void picture_scale_image(const PlatformImage& source, const PlatformGamma* gamma,
                         uint32_t* destination, int32_t pitch, int32_t width, int32_t height) {
    if (!source.pixels || source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) {
        return;
    }
    PictureScale scale{};
    picture_scale_prepare(&scale, source.width, source.height, width, height);
    picture_scale_rows(&scale, source, gamma, destination, pitch, 0, height);
}
