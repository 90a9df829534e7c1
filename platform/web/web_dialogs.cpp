// The requesters of the browser host: dialogs in the page (a colour input, a file input, a name
// for a download, a font dialog). The folder and printer requesters, and a page without its
// script, answer cancelled.
#include "platform/web/web_internal.h"

#include <emscripten.h>

#include <cstring>

namespace {

// The numbers of a page's answer, as page_dialog writes them.
enum AnswerNumber : int32_t {
    ANSWER_COLOUR,
    ANSWER_HAS_COLOUR,
    ANSWER_SIZE_TENTHS,
    ANSWER_WEIGHT,
    ANSWER_ITALIC,
    ANSWER_NUMBER_COUNT,
};

// clang-format off
// Shows the page's dialog and waits for it; 1 with the answer's text (UTF-8, cut to nothing
// when it does not fit: then 0) and numbers, 0 when cancelled.
EM_ASYNC_JS(int32_t, page_dialog, (int32_t kind, const char* title, const char* name,
                                   int32_t colour, const char* face, int32_t size_tenths,
                                   int32_t effects, char* text, int32_t text_size,
                                   int32_t* numbers), {
    if (typeof VellanorPage !== 'object') return 0;
    const answer = await VellanorPage.dialog({
        kind: kind, title: title ? UTF8ToString(title) : "", name: name ? UTF8ToString(name) : "",
        colour: colour, face: face ? UTF8ToString(face) : "", sizeTenths: size_tenths,
        effects: effects !== 0 });
    if (!answer) return 0;
    const reply = answer.text || "";
    if (lengthBytesUTF8(reply) + 1 > text_size) return 0;
    stringToUTF8(reply, text, text_size);
    const at = numbers >> 2;
    HEAP32[at] = answer.colour | 0;
    HEAP32[at + 1] = answer.colour === undefined ? 0 : 1;
    HEAP32[at + 2] = answer.sizeTenths | 0;
    HEAP32[at + 3] = answer.weight | 0;
    HEAP32[at + 4] = answer.italic ? 1 : 0;
    return 1;
});
// clang-format on

bool page_answers(int32_t kind) {
    return kind == PLATFORM_DIALOG_COLOUR || kind == PLATFORM_DIALOG_FONT ||
           kind == PLATFORM_DIALOG_OPEN_FILE || kind == PLATFORM_DIALOG_SAVE_FILE;
}

} // namespace

bool web_dialog(const PlatformDialogRequest* request, PlatformDialogReply* reply) {
    if (!page_answers(request->kind)) return false;
    int32_t numbers[ANSWER_NUMBER_COUNT] = {};
    const int32_t shown = page_dialog(request->kind, request->title, request->name, request->colour,
                                      request->face, request->size_tenths, request->effects ? 1 : 0,
                                      reply->text, PLATFORM_DIALOG_TEXT_SIZE, numbers);
    if (!shown) return false;
    reply->text_length = static_cast<int32_t>(std::strlen(reply->text));
    switch (request->kind) {
    case PLATFORM_DIALOG_COLOUR:
        reply->colour = numbers[ANSWER_COLOUR];
        reply->has_colour = true;
        break;
    case PLATFORM_DIALOG_FONT:
        reply->size_tenths = numbers[ANSWER_SIZE_TENTHS];
        reply->weight = numbers[ANSWER_WEIGHT];
        reply->italic = numbers[ANSWER_ITALIC] != 0;
        reply->has_colour = numbers[ANSWER_HAS_COLOUR] != 0;
        reply->colour = numbers[ANSWER_COLOUR];
        break;
    default: // open and save: the path is the text
        if (reply->text_length == 0) return false;
        break;
    }
    return true;
}
