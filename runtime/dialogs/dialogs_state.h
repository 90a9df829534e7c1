// Inside views of the requesters' process-wide state, for the runtime's own tests.
#pragma once

#include <cstdint>

// The height the font state holds now: set from the point size by request_font, and from the
// chosen size when a font was chosen.
int32_t dialogs_font_state_height();
