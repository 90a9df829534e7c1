// The bee: movement by the arrow keys and flower pickup.
#pragma once

void bee_update();
void collect_flower();
