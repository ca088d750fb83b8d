/*
 * Puts messages and system errors into the interface language and builds the addresses of the help
 * pages. Wording comes from translated, while help paths and language codes come from tables
 * indexed by language number. What a language outside 1 to 7 yields depends on the function:
 * nothing from the tables, the help pages' addresses and message_texts, English from the single
 * messages, and the unchanged reason from system_reason. The functions keep no state of their own
 * between calls.
 */
#include "lang/messages.h"

#include "lang/catalogue.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace kavrel {

namespace {

    // The help pages' paths on the web site, in language order: 1 English, 2 Nederlands,
    // 3 Deutsch, 4 Français, 5 Polski, 6 Italiano, 7 Español.
    constexpr std::array<std::string_view, language_count> help_paths { "/help/uk/", "/help/nl/",
        "/help/de/", "/help/fr/", "/help/pl/", "/help/it/", "/help/es/" };

    // Same order as help_paths, since in_language indexes both with the language number less 1. An
    // entry left out at the end would still compile, as an empty code.
    constexpr std::array<std::string_view, language_count> language_codes { "en", "nl", "de", "fr",
        "pl", "it", "es" };

    // A reason the system gives as std::strerror's text; the English is glibc's own wording.
    struct ErrnoReason {
        int error_number;
        // Used twice: its English is compared with the reason, and its translation is what
        // system_reason returns.
        Text text;
    };

    // The failures a file can meet when it is opened, read, written or replaced. Values that not
    // every C library defines are left out where they are missing.
    constexpr ErrnoReason errno_reasons[] = {
        { ENOENT, "No such file or directory" },
        { EISDIR, "Is a directory" },
        { ENOTDIR, "Not a directory" },
        { EACCES, "Permission denied" },
        { EPERM, "Operation not permitted" },
        { ENOSPC, "No space left on device" },
#ifdef EDQUOT
        { EDQUOT, "Disk quota exceeded" },
#endif
        { EFBIG, "File too large" },
        { EROFS, "Read-only file system" },
        { EINVAL, "Invalid argument" },
        { EIO, "Input/output error" },
#ifdef ELOOP
        { ELOOP, "Too many levels of symbolic links" },
#endif
        { ENAMETOOLONG, "File name too long" },
        { EEXIST, "File exists" },
        { EBUSY, "Device or resource busy" },
#ifdef ETXTBSY
        { ETXTBSY, "Text file busy" },
#endif
        { EMFILE, "Too many open files" },
        { ENFILE, "Too many open files in system" },
        { ENOMEM, "Cannot allocate memory" },
        { EXDEV, "Invalid cross-device link" },
        { ENXIO, "No such device or address" },
        { ENODEV, "No such device" },
        { EAGAIN, "Resource temporarily unavailable" },
        { EINTR, "Interrupted system call" },
#ifdef EOVERFLOW
        { EOVERFLOW, "Value too large for defined data type" },
#endif
#ifdef ESTALE
        { ESTALE, "Stale file handle" },
#endif
#ifdef ENOTSUP
        { ENOTSUP, "Operation not supported" },
#endif
    };

    // What the io layer says of a path that names no regular file, which the system would open.
    constexpr Text not_regular_reasons[] = { "Not a regular file (a FIFO)",
        "Not a regular file (a character device)", "Not a regular file (a block device)",
        "Not a regular file (a socket)", "Not a regular file" };

    // True when base begins with "file:" in upper or lower case: "FILE:/x" passes, "file" is too
    // short. help_address and home_address choose between shipped pages and web site by it.
    bool is_file_address(std::string_view base)
    {
        constexpr std::string_view scheme = "file:";
        if (base.size() < scheme.size())
            return false;
        // The cast keeps bytes above 127 from reaching std::tolower as negative values, for which
        // its behaviour is undefined.
        for (std::size_t index = 0; index < scheme.size(); ++index)
            if (std::tolower(static_cast<unsigned char>(base[index])) != scheme[index])
                return false;
        return true;
    }

} // namespace

MessageTexts message_texts(Language language_index, std::string_view site_url)
{
    // Needed because translated would answer with English for such a language, where the result
    // has to be empty texts.
    if (!valid_language(language_index))
        return {};
    MessageTexts result;
    result.msg_no_input_file = translated("No input file selected or input file is already open "
                                          "(in other program), please close first",
        language_index);
    result.msg_column_mismatch = translated(
        "This column number might not match with the ones in the CSV file", language_index);
    result.msg_no_records = translated("No records found with the selected currency, check the "
                                       "column number and its contents",
        language_index);
    // The fee texts are followed directly by a number, hence their blanks at the ends.
    result.msg_fee_month = translated("Paypal fee month ", language_index);
    result.msg_fee_day = translated("Paypal fee day ", language_index);
    result.msg_month = translated(" month ", language_index);
    result.help_url = help_address(language_index, site_url);
    return result;
}

std::string_view help_path(Language language_index)
{
    // in_language alone would give the English path for a number outside the range, so the range
    // is tested before it is called.
    return valid_language(language_index) ? in_language(help_paths, language_index)
                                          : std::string_view {};
}

std::string_view language_code(Language language_index)
{
    return valid_language(language_index) ? in_language(language_codes, language_index)
                                          : std::string_view {};
}

// Searches through language_code, so both directions share one table. The comparison is exact:
// "nl" gives language 2, while "NL" and an empty code give nullopt.
std::optional<Language> language_of_code(std::string_view code)
{
    for (std::int32_t number = 1; number <= language_count; ++number)
        if (code == language_code(static_cast<Language>(number)))
            return static_cast<Language>(number);
    return std::nullopt;
}

// The shipped pages are in folders named by the languages' ISO codes.
std::string_view help_folder(Language language_index) { return language_code(language_index); }

// For Dutch, a file: base gives base + "/nl/index.html" and a web base gives base + "/help/nl/".
// Both parts begin with their own slash, so base is expected without one at its end.
std::string help_address(Language language_index, std::string_view base)
{
    if (!valid_language(language_index))
        return {};
    if (is_file_address(base))
        return std::string(base) + "/" + std::string(help_folder(language_index)) + "/index.html";
    return std::string(base) + std::string(help_path(language_index));
}

std::string home_address(std::string_view base)
{
    if (is_file_address(base))
        return std::string(base) + "/index.html";
    return std::string(base);
}

std::string system_reason(std::string_view reason, Language language_index)
{
    // Number 0 stands for an unknown errno and makes the search compare texts.
    return system_reason(reason, 0, language_index);
}

// Searches the errno table first, then the io layer's own reasons. With number ENOENT the text of
// reason plays no part; with 0, "No such file or directory" finds the same entry by its wording.
std::string system_reason(std::string_view reason, int error_number, Language language_index)
{
    if (!valid_language(language_index))
        return std::string(reason);
    // The system may give its reasons in the desktop's language, so both its own text and the
    // English one are recognised where the number is not known.
    for (const ErrnoReason& known : errno_reasons)
        if (error_number != 0 ? error_number == known.error_number
                              : (reason == translated(known.text, language_english)
                                  || reason == std::strerror(known.error_number)))
            return std::string(translated(known.text, language_index));
    // Also reached with a number that the errno table lacks; these reasons are matched by their
    // English text whatever the number is.
    for (const Text known : not_regular_reasons)
        if (reason == translated(known, language_english))
            return std::string(translated(known, language_index));
    return std::string(reason);
}

// The path is appended directly, so the blank before it has to come from the end of the translated
// text too.
std::string editor_not_started_message(std::string_view path, Language language_index)
{
    return std::string(translated("The text editor could not be started for ", language_index))
        + std::string(path);
}

std::string default_settings_question(Language language_index)
{
    return std::string(translated("Set every setting but the language back to its default? The "
                                  "columns recognised in the loaded file stay.",
        language_index));
}

std::string help_not_opened_message(std::string_view location, Language language_index)
{
    return std::string(translated(
               "No web browser could be opened. The help page is here: ", language_index))
        + std::string(location);
}

// Copies text byte by byte and puts in a value wherever a name matches. Names are given with their
// braces, as in "{path}". A brace that starts no listed name is copied as it stands, and where two
// names match at the same place the one listed first wins.
std::string fill_placeholders(std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values)
{
    std::string filled;
    std::size_t at = 0;
    while (at < text.size()) {
        bool replaced = false;
        // substr stops at the end of text, so a name cut off there, such as "{pa", compares
        // unequal instead of reading too far.
        if (text[at] == '{')
            for (const auto& [name, value] : values)
                if (text.substr(at, name.size()) == name) {
                    filled += value;
                    // Moves past the name in text, not into the value just added: a path
                    // "a{reason}" therefore keeps its braces when "{reason}" is a name as well.
                    at += name.size();
                    replaced = true;
                    break;
                }
        if (!replaced)
            filled += text[at++];
    }
    return filled;
}

} // namespace kavrel
