// The bee: level-start positions of all actors, movement by the arrow keys and flower pickup.
#pragma once

void level_reset_actors();
void bee_update();
void collect_flower();
