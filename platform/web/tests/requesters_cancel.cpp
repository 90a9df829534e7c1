// Run under Node.js from the web build: every requester of the browser host answers cancelled.
#include "runtime/core/heap.h"
#include "runtime/dialogs/dialogs.h"

#include <cstdio>
#include <cstring>

namespace {

// Counted rather than stopping at the first, so one run prints a line for each check; main turns
// any count above zero into exit code 1.
int failures = 0;

void expect(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    if (!ok) ++failures;
}

// A null pointer fails the check: a cancelled requester must answer with an empty string, which
// callers can read without testing for null.
bool empty(const char* text) {
    return text && std::strlen(text) == 0;
}

} // namespace

int main() {
    heap_create(4000);
    requesters_init();
    expect(request_colour() == -1, "the colour requester answers -1");
    expect(request_font("Arial", 12, 0) == 0, "the font requester answers 0");
    expect(empty(request_open_file("Open", "", "All|*.*", 1)), "open file answers no name");
    expect(empty(request_save_file("Save", "", "All|*.*", 1)), "save file answers no name");
    expect(empty(request_folder("Folder", "")), "the folder requester answers no folder");
    expect(request_printer() == 0, "the printer requester answers 0");
    return failures == 0 ? 0 : 1;
}
