// No links in the browser build: it has no zlib, and its page reads and writes the links itself.
#include "app/recording_link.h"

bool app_link_inflate(std::string_view, size_t, std::string* bytes, std::string* error) {
    bytes->clear();
    *error = "a link, which this build does not read (the page opens them)";
    return false;
}

bool app_link_deflate(std::string_view, std::string* stream, std::string* error) {
    stream->clear();
    *error = "this build does not write links (the page makes them)";
    return false;
}
