/*
 * Looks up interface texts in the generated catalogue tables, settling first on the catalogue that
 * holds the entry, so that a text and its plural form come from the same language.
 */
#include "lang/catalogue.h"

#include "settings/conversion_settings.h"

namespace kavrel {

namespace {

    // The catalogue of language_index that holds the entry: its own, else English's.
    std::size_t holding(std::size_t entry, Language language_index)
    {
        if (!valid_language(language_index))
            return 0;
        const auto language = static_cast<std::size_t>(language_number(language_index) - 1);
        return catalogue::stored_text(language, entry, 0).empty() ? 0 : language;
    }

} // namespace

std::string_view translated(Text text, Language language_index)
{
    return catalogue::stored_text(holding(text.entry(), language_index), text.entry(), 0);
}

std::string_view translated_plural(Text text, std::uint64_t count, Language language_index)
{
    // An entry that falls back to catalogue 0 is counted by that catalogue's plural rule too.
    const std::size_t language = holding(text.entry(), language_index);
    const std::size_t form = catalogue::plural_form(language, count);
    return catalogue::stored_text(
        language, text.entry(), form < catalogue::form_count(language) ? form : 0);
}

} // namespace kavrel
