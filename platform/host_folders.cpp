// The answer every folder entry gives: the folder copied into the caller's buffer.
#include "platform/host_folders.h"

#include <cstring>

int32_t host_folder_answer(const std::string& folder, char* buffer, int32_t size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (folder.empty() || folder.size() >= static_cast<size_t>(size)) return 0;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return static_cast<int32_t>(folder.size());
}
