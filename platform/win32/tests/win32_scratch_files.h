// A scratch folder of numbered files for the Windows peer's tests: made in the system's
// temporary folder, removed with its files at the end of the test.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ScratchFiles {
    std::string folder;
    std::vector<std::string> files;

    // Makes the folder NAME-PID in the temporary folder; false when there is none.
    bool open(const char* name) {
        char temp[MAX_PATH];
        if (GetTempPathA(MAX_PATH, temp) == 0) return false;
        folder = std::string(temp) + name + "-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        return true;
    }
    // Writes `bytes` as the next file, named N.wav, and answers its path.
    std::string write(const std::vector<uint8_t>& bytes) {
        std::string path = folder + "\\" + std::to_string(files.size()) + ".wav";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        files.push_back(path);
        return path;
    }
    void remove() {
        for (const std::string& file : files) DeleteFileA(file.c_str());
        RemoveDirectoryA(folder.c_str());
    }
};
