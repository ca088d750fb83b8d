#pragma once

#include "lang/catalogue_entries.h"

#include "settings/conversion_settings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kavrel {

// An entry of the translation catalogues (po/<language>.po), named by its English text and, where
// one English text has several uses, its context. A name that is in no catalogue does not
// compile.
class Text {
public:
    // From a string literal, so that "..." converts to a Text.
    template <std::size_t Size>
    consteval Text(const char (&english)[Size])
        : Text({}, std::string_view(english, Size - 1))
    {
    }
    consteval Text(std::string_view context, std::string_view english)
        : entry_(find(context, english))
    {
    }
    constexpr std::size_t entry() const { return entry_; }

private:
    static consteval std::size_t find(std::string_view context, std::string_view english)
    {
        for (std::size_t entry = 0; entry < catalogue::entries.size(); ++entry)
            if (catalogue::entries[entry].context == context
                && catalogue::entries[entry].english == english)
                return entry;
        throw "not in the catalogues";
    }
    std::size_t entry_;
};

// The text in language_index (1 English ... 7 Español, as the settings number them); English
// outside 1 to 7 and where the language's catalogue does not translate it.
std::string_view translated(Text text, Language language_index);

// The form of a text with plural forms that goes with count, chosen by the Plural-Forms of the
// language's catalogue.
std::string_view translated_plural(Text text, std::uint64_t count, Language language_index);

namespace catalogue {
    // The generated tables behind translated: a form of an entry as a catalogue holds it (empty
    // where it does not), how many forms the catalogue's Plural-Forms has, and which one n takes.
    std::string_view stored_text(std::size_t language, std::size_t entry, std::size_t form);
    std::size_t form_count(std::size_t language);
    std::size_t plural_form(std::size_t language, std::uint64_t n);
} // namespace catalogue

} // namespace kavrel
