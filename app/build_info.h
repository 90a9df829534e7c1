// Facts of the build the start-up reports: the version and the installed data folder.
#pragma once

// The program's version, as "1.2.3".
extern const char* const app_build_version;
// The installed folder that holds `data`, absolute (share/vellanor under the install prefix).
extern const char* const app_build_installed_data;
// The same folder reached from the installed executable's folder (for example
// "../share/vellanor"), so that an install moved to another prefix still finds its data.
extern const char* const app_build_installed_data_from_bin;
