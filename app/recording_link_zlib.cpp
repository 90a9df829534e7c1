// The links' compression with zlib: its own format (RFC 1950), which the browser's
// CompressionStream('deflate') writes and reads as well.
#include "app/recording_link.h"

#include <zlib.h>

namespace {

// The output is taken in pieces of this size, so memory grows with what was really inflated and
// not with what the stream claims.
constexpr size_t CHUNK = 16 * 1024;

// zlib's own word for what it found, or `fallback`.
std::string zlib_reason(const z_stream& z, const char* fallback) {
    // zlib leaves `msg` null when it has no text for an error.
    return z.msg ? std::string(z.msg) : std::string(fallback);
}

std::string size_text(size_t bytes) {
    constexpr size_t MIB = 1024 * 1024;
    // A limit of 4194304 reads "4 MiB"; one that is not a whole number of MiB is given in bytes.
    if (bytes % MIB == 0) return std::to_string(bytes / MIB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

bool app_link_inflate(std::string_view stream, size_t limit, std::string* bytes,
                      std::string* error) {
    bytes->clear();
    // This bound also keeps the size within zlib's `uInt` in the cast below.
    if (stream.size() > APP_LINK_MAX) {
        *error = "a damaged link: its recording is over 2 MiB compressed";
        return false;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        *error = "zlib cannot start";
        return false;
    }
    // zlib reads through a non-const pointer, and never writes there.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    unsigned char chunk[CHUNK];
    int rc = Z_OK;
    std::string why;
    // Each turn inflates up to one chunk, checks it against the limit and only then appends it.
    // The loop ends at the stream's end or as soon as `why` holds a reason.
    while (why.empty()) {
        z.next_out = chunk;
        z.avail_out = CHUNK;
        rc = inflate(&z, Z_NO_FLUSH);
        const size_t made = CHUNK - z.avail_out;
        // `bytes` never grows past `limit`, so the subtraction cannot wrap below zero. With a
        // limit of 100 and 90 bytes held, a piece of 11 is refused.
        if (made > limit - bytes->size()) {
            why = "its recording inflates past " + size_text(limit) + ", so it is not one";
            break;
        }
        bytes->append(reinterpret_cast<const char*>(chunk), made);
        // The stream's end comes after zlib has checked its Adler-32 sum, so the bytes are whole
        // here.
        if (rc == Z_STREAM_END) break;
        if (rc == Z_BUF_ERROR) { // no progress with room to write: the input ran out
            why = "its recording ends early (was the link cut short?)";
        } else if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR) {
            why = "its recording does not inflate (" + zlib_reason(z, "not zlib's format") + ")";
        } else if (rc != Z_OK) {
            why = "its recording does not inflate (" + zlib_reason(z, "zlib failed") + ")";
        }
    }
    // Input left after a good end means that something was added behind the stream.
    if (why.empty() && z.avail_in > 0) why = "it goes on past the end of its recording";
    // Every way out of the loop comes through here, so zlib's state is freed on failure too.
    inflateEnd(&z);
    if (!why.empty()) {
        bytes->clear();
        *error = "a damaged link: " + why;
        return false;
    }
    return true;
}

bool app_link_deflate(std::string_view bytes, std::string* stream, std::string* error) {
    // compressBound gives the largest size the result can have, so compress2 has room enough.
    // `size` goes in as that room and comes out as the length written.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    stream->assign(size, '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(stream->data()), &size,
                             reinterpret_cast<const Bytef*>(bytes.data()),
                             static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
    if (rc != Z_OK) {
        stream->clear();
        *error = "zlib cannot compress it";
        return false;
    }
    // Cuts off the zeros of the unused room, which a reader would take for bytes past the stream's
    // end.
    stream->resize(size);
    return true;
}
