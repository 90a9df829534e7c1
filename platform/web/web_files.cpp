// Files of the browser host: the data folder's files straight from the bytes the page fetched,
// any other file (opened, saved, screenshots) through the page's file system.
#include "platform/host_files.h"
#include "platform/web/web_internal.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace {

constexpr const char* DATA_FOLDER = "/data/";

// What a PlatformFile points to on this host: a data file the page holds (`data` its index) or
// a file of the file system (`host`).
struct WebFile {
    int32_t data;
    int64_t size;
    PlatformFile* host;
};

WebFile* web_of(PlatformFile* file) {
    return reinterpret_cast<WebFile*>(file);
}

// clang-format off
EM_JS(int32_t, page_data_file, (const char* name), {
    return VellanorPage.dataFile(UTF8ToString(name));
});

EM_JS(double, page_data_file_size, (int32_t index), {
    return VellanorPage.dataFileSize(index);
});

EM_JS(double, page_data_file_read, (int32_t index, double offset, uint8_t* buffer, double size), {
    return VellanorPage.dataFileRead(index, offset, HEAPU8.subarray(buffer, buffer + size));
});
// clang-format on

// The name inside the data folder that `path` (a host path, the working folder "/") names, or
// "" when it names anything else. Only plain names: "./" steps are dropped, anything else
// unusual leaves the file to the file system.
std::string data_name(const std::string& path) {
    std::string absolute = path.empty() || path[0] != '/' ? "/" + path : path;
    for (size_t at = absolute.find("/./"); at != std::string::npos; at = absolute.find("/./")) {
        absolute.erase(at, 2);
    }
    const std::string folder = DATA_FOLDER;
    if (absolute.compare(0, folder.size(), folder) != 0) return "";
    const std::string name = absolute.substr(folder.size());
    return name.find('/') == std::string::npos ? name : "";
}

} // namespace

PlatformFile* web_file_open(const char* path) {
    if (!path) return nullptr;
    const std::string name = data_name(portable_file_path(path));
    const int32_t data = name.empty() ? -1 : page_data_file(name.c_str());
    PlatformFile* host = data >= 0 ? nullptr : host_file_open(path);
    if (data < 0 && !host) return nullptr;
    auto* file = static_cast<WebFile*>(std::malloc(sizeof(WebFile)));
    if (!file) {
        if (host) host_file_close(host);
        return nullptr;
    }
    const int64_t size = data >= 0 ? static_cast<int64_t>(page_data_file_size(data)) : 0;
    *file = {data, size, host};
    return reinterpret_cast<PlatformFile*>(file);
}

int64_t web_file_size(PlatformFile* file) {
    if (!file) return -1;
    const WebFile* f = web_of(file);
    return f->host ? host_file_size(f->host) : f->size;
}

int64_t web_file_read(PlatformFile* file, int64_t offset, void* buffer, int64_t size) {
    if (!file || !buffer || offset < 0 || size < 0) return -1;
    const WebFile* f = web_of(file);
    if (f->host) return host_file_read(f->host, offset, buffer, size);
    if (offset >= f->size) return 0;
    const int64_t count = size < f->size - offset ? size : f->size - offset;
    return static_cast<int64_t>(page_data_file_read(f->data, static_cast<double>(offset),
                                                    static_cast<uint8_t*>(buffer),
                                                    static_cast<double>(count)));
}

void web_file_close(PlatformFile* file) {
    if (!file) return;
    WebFile* f = web_of(file);
    if (f->host) host_file_close(f->host);
    std::free(f);
}
