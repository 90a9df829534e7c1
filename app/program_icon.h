// The program's icon for the host's windows.
#pragma once

// Hands the host the bee the asset generator draws, in a build that has it (program_icon.cpp);
// elsewhere nothing (program_icon_none.cpp).
void app_give_program_icon();
