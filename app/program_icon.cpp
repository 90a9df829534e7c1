// The program's icon handed to the host: the bee the asset generator draws, 64 x 64.
#include "app/program_icon.h"

#include "platform/platform.h"
#include "vellanor_icon.h"

void app_give_program_icon() {
    platform()->program_icon(vellanor_icon_64, VELLANOR_ICON_SIZE);
}
