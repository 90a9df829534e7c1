// No icon to hand the host: the browser build draws no icon (its page has its own).
#include "app/program_icon.h"

void app_give_program_icon() {}
