// The dialog entry: a request becomes the helper's arguments, its records the reply.
#include "platform/gtk_dialogs/dialogs_helper.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

bool has_text(const char* text) {
    return text && *text;
}

// Only null leaves the option out; an empty value is still passed on. Callers that want an empty
// text dropped as well test has_text first.
void add_option(std::vector<std::string>& arguments, const char* option, const char* value) {
    if (value) arguments.insert(arguments.end(), {option, value});
}

// Joins the numbers as dialogs_helper_reply_numbers splits them: 1, 2 and 3 become "1,2,3", with
// no comma at the end.
std::string number_list(const int32_t* values, int32_t count) {
    std::string list;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) list += ',';
        list += std::to_string(values[i]);
    }
    return list;
}

// The helper's arguments for a request: the dialog's name, then its options.
std::vector<std::string> helper_arguments(const PlatformDialogRequest& r) {
    switch (r.kind) {
    case PLATFORM_DIALOG_COLOUR: {
        // Zeros take the place of a missing list, so --custom carries the full number of colours
        // whether or not the request has them.
        const int32_t none[PLATFORM_DIALOG_CUSTOM_COLOURS] = {};
        const int32_t* custom = r.custom_colours ? r.custom_colours : none;
        return {"colour", "--initial", std::to_string(r.colour), "--custom",
                number_list(custom, PLATFORM_DIALOG_CUSTOM_COLOURS)};
    }
    case PLATFORM_DIALOG_FONT: {
        std::vector<std::string> arguments = {"font"};
        if (has_text(r.face)) add_option(arguments, "--face", r.face);
        // A size of zero or less is taken as not given, and the option is left out.
        if (r.size_tenths > 0)
            arguments.insert(arguments.end(), {"--size", std::to_string(r.size_tenths)});
        if (r.effects) arguments.push_back("--effects");
        return arguments;
    }
    case PLATFORM_DIALOG_OPEN_FILE:
    case PLATFORM_DIALOG_SAVE_FILE: {
        std::vector<std::string> arguments = {r.kind == PLATFORM_DIALOG_OPEN_FILE ? "open"
                                                                                  : "save"};
        add_option(arguments, "--title", r.title);
        add_option(arguments, "--folder", r.folder);
        if (has_text(r.name)) add_option(arguments, "--name", r.name);
        // Each filter adds three arguments, the option and its two values, in the request's order.
        // Two filters add six.
        for (int32_t i = 0; i < r.filter_count; ++i) {
            arguments.insert(arguments.end(),
                             {"--filter", r.filters[i].description, r.filters[i].wildcards});
        }
        arguments.insert(arguments.end(), {"--filter-index", std::to_string(r.filter_index)});
        return arguments;
    }
    case PLATFORM_DIALOG_FOLDER: {
        std::vector<std::string> arguments = {"folder"};
        add_option(arguments, "--title", r.title);
        add_option(arguments, "--folder", r.folder);
        return arguments;
    }
    case PLATFORM_DIALOG_PRINTER:
        return {"printer"};
    case PLATFORM_DIALOG_RESOLUTION:
        return {"resolution"};
    default:
        // An empty list marks a kind that has no dialog here; dialogs_helper_show returns false on
        // it before running the helper.
        return {};
    }
}

// The reply's text from the record `key`; false when there is none or it does not fit.
bool take_text(const std::string& records, const char* key, PlatformDialogReply& reply) {
    DialogsHelperField field;
    if (!dialogs_helper_reply_field(records.data(), records.size(), key, &field)) return false;
    // A text as long as the buffer is refused too, because the NUL added below needs the last
    // byte. Nothing is cut short to fit.
    if (field.length >= sizeof reply.text) return false;
    std::memcpy(reply.text, field.text, field.length);
    reply.text[field.length] = 0;
    reply.text_length = static_cast<int32_t>(field.length);
    return true;
}

// On failure `value` keeps what it held, which lets read_reply ignore the result for records that
// may be absent.
bool take_number(const std::string& records, const char* key, int32_t* value) {
    return dialogs_helper_reply_number(records.data(), records.size(), key, value);
}

// Fills the reply from the helper's records; false when a record the dialog must give is missing.
bool read_reply(int32_t kind, const std::string& records, PlatformDialogReply& reply) {
    switch (kind) {
    case PLATFORM_DIALOG_COLOUR:
        if (!take_number(records, "colour", &reply.colour)) return false;
        reply.has_colour = true;
        // The custom colours are optional: a missing or malformed list only clears the flag, and
        // the chosen colour still counts. The array may then be partly filled, so
        // has_custom_colours must be tested before it is used.
        reply.has_custom_colours =
            dialogs_helper_reply_numbers(records.data(), records.size(), "custom",
                                         reply.custom_colours, PLATFORM_DIALOG_CUSTOM_COLOURS);
        return true;
    case PLATFORM_DIALOG_FONT: {
        // The face and the size are required. The weight, italic and colour records below may be
        // absent without failing the dialog.
        if (!take_text(records, "face", reply) || !take_number(records, "size", &reply.size_tenths))
            return false;
        // Read into a number first because the reply keeps only a yes or no. With no record it
        // stays 0, so italic comes out false.
        int32_t italic = 0;
        take_number(records, "weight", &reply.weight);
        take_number(records, "italic", &italic);
        reply.italic = italic != 0;
        // Whether the record could be read becomes the flag, which tells a missing colour from one
        // whose value is 0.
        reply.has_colour = take_number(records, "colour", &reply.colour);
        return true;
    }
    case PLATFORM_DIALOG_OPEN_FILE:
    case PLATFORM_DIALOG_SAVE_FILE:
    case PLATFORM_DIALOG_FOLDER:
        return take_text(records, "path", reply);
    case PLATFORM_DIALOG_PRINTER:
        return take_number(records, "copies", &reply.copies);
    case PLATFORM_DIALOG_RESOLUTION:
        return take_number(records, "resolution", &reply.resolution);
    default:
        return false;
    }
}

} // namespace

// Builds the arguments, runs the helper and reads its records, giving up at the first step that
// fails. The caller's reply is written only when all of them succeed.
bool dialogs_helper_show(const PlatformDialogRequest* request, PlatformDialogReply* reply) {
    if (!request || !reply) return false;
    const std::vector<std::string> arguments = helper_arguments(*request);
    if (arguments.empty()) return false;
    std::string records;
    if (!dialogs_helper_run_helper(arguments, &records)) return false;
    // Records are read into a fresh reply, so fields filled before a failure never reach the
    // caller, and fields without a record don't keep values from an earlier dialog.
    PlatformDialogReply taken{};
    if (!read_reply(request->kind, records, taken)) return false;
    *reply = taken;
    return true;
}
