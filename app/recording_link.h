// A recording as a share link: the page's address, then `#play=` and the recording's bytes
// compressed in the zlib format (RFC 1950) and written in base64url (RFC 4648 section 5)
// without padding. The fragment never reaches a server: the link carries the whole game.
//
//   index.html#play=eNodzkFywyAMBdA9p9BM...
//
// The desktop and Windows builds read and write links with zlib; the browser build has none
// (its page reads links in JavaScript), and there every link is refused with one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What starts a link's recording; a text holding it is a link, never a file's name.
constexpr char APP_LINK_MARK[] = "#play=";
// The most of a link's text that is read: a recording of hours, compressed.
constexpr size_t APP_LINK_MAX = 2 * 1024 * 1024;
// The page a link made by `vellanor --link FILE` opens, unless another is given: the page's own
// name, beside which the link works once the page's address is put before it.
constexpr char APP_LINK_DEFAULT_PAGE[] = "index.html";

// Whether `text` is a link (holds APP_LINK_MARK) rather than a file's name.
bool app_is_recording_link(std::string_view text);

// `text` as messages name it: the text itself, or for a long link its first characters and how
// long it is.
std::string app_recording_source_name(const std::string& text);

// base64url without padding, and back. The decoder takes padding too (as many `=` as the length
// needs, at the end only) and refuses any other character, a length no encoder writes and bits
// past the last byte that are not zero: false with the reason in `error`.
std::string app_base64url_encode(std::string_view bytes);
bool app_base64url_decode(std::string_view text, std::string* bytes, std::string* error);

// The recording a link carries: what follows its mark, up to the text's end or an `&`,
// base64url-decoded and inflated, at most `limit` bytes of it (APP_RECORDING_MAX for a game).
// False with one line in `error` for a text over APP_LINK_MAX, bad base64url, a stream that is
// not zlib's, is damaged, ends early or has bytes after its end, and a recording past `limit`
// (inflating stops there: nothing is allocated by what the stream says of itself).
bool app_recording_of_link(std::string_view link, size_t limit, std::string* recording,
                           std::string* error);

// The link of `recording` (its bytes as they are) on the page `page`: PAGE#play=DATA. False with
// one line in `error` when the recording is over APP_RECORDING_MAX or its link over
// APP_LINK_MAX, or where this build writes no links.
bool app_link_of_recording(std::string_view recording, std::string_view page, std::string* link,
                           std::string* error);

// The compression under the links: zlib's (recording_link_zlib.cpp), or in the browser build
// none (recording_link_none.cpp), where both refuse. Inflating stops past `limit` bytes; its
// `error` is the whole line app_recording_of_link gives.
bool app_link_inflate(std::string_view stream, size_t limit, std::string* bytes,
                      std::string* error);
bool app_link_deflate(std::string_view bytes, std::string* stream, std::string* error);
