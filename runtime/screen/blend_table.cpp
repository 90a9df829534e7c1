// The blend table of translucent drawing, a constant computed when the program is compiled.
#include "runtime/screen/display_state.h"

namespace {

constexpr BlendTable make_blend_table() {
    BlendTable table{};
    for (int32_t i = 0; i < 256; ++i) {
        for (int32_t j = 0; j < 256; ++j) table[i][j] = blend_entry(i, j);
    }
    return table;
}

} // namespace

constinit const BlendTable blend_table = make_blend_table();
