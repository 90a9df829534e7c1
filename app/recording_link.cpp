// The share link's text: its mark, its base64url and the bounds around the compressed recording.
#include "app/recording_link.h"

#include "app/recording.h"

#include <cstdio>

namespace {

// A character's index here is its value, so digit_of must keep the same order: capitals 0 to 25,
// small letters 26 to 51, digits 52 to 61, then '-' and '_'.
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// A link longer than this is named in messages by its first characters.
constexpr size_t NAME_SHOWN = 48;

// The inverse of ALPHABET: 'B' gives 1, 'b' 27 and '1' 53. Anything else gives -1, '=' too, so the
// decoder has to cut padding off first.
int32_t digit_of(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

std::string bad_character(char c, size_t at) {
    char text[96];
    const unsigned char byte = static_cast<unsigned char>(c);
    // A space, a control byte or a byte from 0x7f up would not show in a message, so those are
    // written in hex.
    if (byte > 0x20 && byte < 0x7f) {
        std::snprintf(text, sizeof text, "'%c' at character %zu is not base64url", c, at + 1);
    } else {
        std::snprintf(text, sizeof text, "byte 0x%02x at character %zu is not base64url",
                      static_cast<unsigned>(byte), at + 1);
    }
    return text;
}

} // namespace

bool app_is_recording_link(std::string_view text) {
    return text.find(APP_LINK_MARK) != std::string_view::npos;
}

std::string app_recording_source_name(const std::string& text) {
    if (!app_is_recording_link(text) || text.size() <= NAME_SHOWN) return text;
    return text.substr(0, NAME_SHOWN) + "... (" + std::to_string(text.size()) + " characters)";
}

std::string app_base64url_encode(std::string_view bytes) {
    std::string text;
    // Room for the padded length, which is never less than what is written: one byte reserves 4
    // characters and uses 2.
    text.reserve((bytes.size() + 2) / 3 * 4);
    uint32_t bits = 0;
    int32_t held = 0;
    for (char c : bytes) {
        bits = bits << 8 | static_cast<unsigned char>(c);
        held += 8;
        // At most 4 bits wait from the byte before, so `held` peaks at 12. Bits already written
        // stay above `held`, and the mask with 63 drops them.
        while (held >= 6) {
            held -= 6;
            text += ALPHABET[(bits >> held) & 63];
        }
    }
    // The last 2 or 4 bits are filled up with zeros on the right. The byte 0x4D gives 19 ('T') and
    // leaves the bits 01, which become 010000, 16 ('Q'): "TQ".
    if (held > 0) text += ALPHABET[(bits << (6 - held)) & 63];
    return text;
}

bool app_base64url_decode(std::string_view text, std::string* bytes, std::string* error) {
    bytes->clear();
    size_t length = text.size();
    size_t padding = 0;
    // Two `=` at most are cut; a third stays in the text and is refused below as a bad character.
    while (length > 0 && text[length - 1] == '=' && padding < 2) {
        --length;
        ++padding;
    }
    // "TQ==" passes, as 2 and 2 make 4; "TQ=" makes 3 and is refused.
    if (padding > 0 && (length + padding) % 4 != 0) {
        *error = "its padding does not fit its length";
        return false;
    }
    // One character left over after the groups of four holds 6 bits, too few for a byte.
    if (length % 4 == 1) {
        *error = "its length is one no base64url has";
        return false;
    }
    bytes->reserve(length / 4 * 3 + 2);
    uint32_t bits = 0;
    int32_t held = 0;
    for (size_t i = 0; i < length; ++i) {
        const int32_t digit = digit_of(text[i]);
        if (digit < 0) {
            *error = bad_character(text[i], i);
            return false;
        }
        bits = bits << 6 | static_cast<uint32_t>(digit);
        held += 6;
        if (held >= 8) {
            held -= 8;
            *bytes += static_cast<char>((bits >> held) & 0xff);
        }
    }
    // The 2 or 4 bits left over must be the encoder's zeros, so that one recording has one
    // spelling: "TQ" decodes to 0x4D, while "TR" leaves the bits 0001 and is refused.
    if ((bits & ((1u << held) - 1)) != 0) {
        *error = "its last character has bits past the last byte";
        return false;
    }
    return true;
}

bool app_recording_of_link(std::string_view link, size_t limit, std::string* recording,
                           std::string* error) {
    recording->clear();
    if (link.size() > APP_LINK_MAX) {
        *error = "a link longer than 2 MiB, so not one of a recording";
        return false;
    }
    const size_t mark = link.find(APP_LINK_MARK);
    if (mark == std::string_view::npos) {
        *error = std::string("not a link: it has no ") + APP_LINK_MARK;
        return false;
    }
    // `sizeof` counts the mark's closing NUL, so one is taken off to skip just its six characters.
    std::string_view data = link.substr(mark + sizeof APP_LINK_MARK - 1);
    // Without an `&`, find answers npos and substr keeps the whole rest.
    data = data.substr(0, data.find('&'));
    if (data.empty()) {
        *error = std::string("a link without a recording after its ") + APP_LINK_MARK;
        return false;
    }
    std::string stream, why;
    if (!app_base64url_decode(data, &stream, &why)) {
        *error = "a damaged link: " + why;
        return false;
    }
    if (!app_link_inflate(stream, limit, recording, error)) {
        recording->clear();
        return false;
    }
    return true;
}

bool app_link_of_recording(std::string_view recording, std::string_view page, std::string* link,
                           std::string* error) {
    link->clear();
    if (recording.size() > static_cast<size_t>(APP_RECORDING_MAX)) {
        *error = "longer than 4 MiB, so not a recording";
        return false;
    }
    // app_recording_of_link reads from the first mark it finds, so a mark within the page's
    // address would hide the one added here.
    if (app_is_recording_link(page)) {
        *error = std::string("the page's address holds ") + APP_LINK_MARK + " already";
        return false;
    }
    std::string stream;
    if (!app_link_deflate(recording, &stream, error)) return false;
    *link = std::string(page) + APP_LINK_MARK + app_base64url_encode(stream);
    // The same bound as the reader's, so a link made here is not refused there for its length.
    if (link->size() > APP_LINK_MAX) {
        link->clear();
        *error = "its link would be longer than 2 MiB";
        return false;
    }
    return true;
}
