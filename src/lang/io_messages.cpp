#include "lang/io_messages.h"

#include "lang/catalogue.h"
#include "lang/messages.h"

#include <array>
#include <string_view>

namespace kavrel {

namespace {

    // By IoError::Kind: open_input, create_output, read, write, same_file, temporary. {path} and
    // {reason} are filled in; same_file says why in place of a reason. Each language quotes the
    // path as its other messages do.
    constexpr std::array<Text, 6> error_texts { "Unable to open file \"{path}\": {reason}",
        "Unable to create file \"{path}\": {reason}", "Unable to read file \"{path}\": {reason}",
        "Unable to write file \"{path}\": {reason}",
        "Unable to create file \"{path}\": it is the input file itself, which would be destroyed",
        "Unable to write a temporary file in the folder \"{path}\": {reason}" };

    static_assert(static_cast<std::size_t>(IoError::Kind::temporary) == 5, "one text per kind");

    std::string sentence(const IoError& error, Language language_index, std::string_view reason)
    {
        return fill_placeholders(
            translated(error_texts[static_cast<std::size_t>(error.kind)], language_index),
            { { "{path}", error.path }, { "{reason}", reason } });
    }

    // The one encoding name that is words rather than a name.
    constexpr Text other_code_page = "an 8-bit code page other than Windows-1252";

    std::string translated_reason(const IoError& error, Language language_index)
    {
        if (!error.encoding.empty() && valid_language(language_index)) {
            const std::string_view name
                = error.encoding == translated(other_code_page, language_english)
                ? translated(other_code_page, language_index)
                : std::string_view(error.encoding);
            // Why a file in an encoding that is not read cannot be read.
            return fill_placeholders(translated("it is written in {encoding}, which Kavrel does "
                                                "not read; save it as CSV (UTF-8)",
                                         language_index),
                { { "{encoding}", name } });
        }
        return system_reason(error.reason, error.error_number, language_index);
    }

} // namespace

std::string describe(const IoError& error)
{
    return sentence(error, language_english, error.reason);
}

std::string describe(const IoError& error, Language language_index)
{
    return sentence(error, language_index, translated_reason(error, language_index));
}

IoError with_reason_in(IoError error, Language language_index)
{
    error.reason = translated_reason(error, language_index);
    return error;
}

} // namespace kavrel
