// Starting the dialog helper program and reading its reply.
#pragma once

#include <string>
#include <vector>

// The helper's full path: $VELLANOR_DIALOGS when set, else "vellanor-dialogs" beside the running
// executable, else the first executable "vellanor-dialogs" in the folders of $PATH. False when
// none is found.
bool dialogs_find_helper(std::string* path);

// Runs the helper with `arguments` (without the program name) as its argument vector, no shell,
// and waits for it. Its standard output is the reply. True when it exited with 0 (a choice was
// made); false on cancel, on any failure, and when the helper cannot be found or started.
bool dialogs_run_helper(const std::vector<std::string>& arguments, std::string* reply);
