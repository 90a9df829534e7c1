// Drawing of the playfield: background and maze, the actors, the score and the caught bee.
#pragma once

void draw_maze();
void draw_actors();
void draw_score();
void draw_dizzy_bee();
