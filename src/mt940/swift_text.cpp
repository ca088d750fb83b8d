#include "mt940/swift_text.h"

#include <array>
#include <cstdint>
#include <memory>

#if defined(KAVREL_HAVE_ICU)
#include <unicode/translit.h>
#include <unicode/unistr.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavrel {

namespace {

    // What an ASCII character outside the X set becomes:
    //   &            +          "Smith & Sons" stays a list of names
    //   @            (at)       e-mail addresses stay readable
    //   " `          '
    //   ;            ,
    //   !            .
    //   [ { <        (
    //   ] } >        )
    //   \ |          /          a "/" that would open a subfield is blanked afterwards
    //   _ ~          -
    //   # $ % * = ^  blank      no X character comes near
    //   controls     blank      tab, line breaks and the rest
    // Characters left outside ASCII after transliteration become one blank each.
    constexpr std::array<std::string_view, 128> ascii_replacements()
    {
        std::array<std::string_view, 128> table {};
        for (std::size_t c = 0; c < table.size(); ++c)
            table[c] = " ";
        constexpr std::string_view x_characters
            = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
              "0123456789/-?:().,'+ ";
        for (const char c : x_characters)
            table[static_cast<unsigned char>(c)]
                = std::string_view(&x_characters[x_characters.find(c)], 1);
        const std::pair<char, std::string_view> replaced[] = {
            { '&', "+" },
            { '@', "(at)" },
            { '"', "'" },
            { '`', "'" },
            { ';', "," },
            { '!', "." },
            { '[', "(" },
            { '{', "(" },
            { '<', "(" },
            { ']', ")" },
            { '}', ")" },
            { '>', ")" },
            { '\\', "/" },
            { '|', "/" },
            { '_', "-" },
            { '~', "-" },
        };
        for (const auto& [c, replacement] : replaced)
            table[static_cast<unsigned char>(c)] = replacement;
        return table;
    }

    constexpr std::array<std::string_view, 128> replacements = ascii_replacements();

    constexpr std::array<bool, 256> kept_characters()
    {
        std::array<bool, 256> table {};
        for (std::size_t c = 0; c < replacements.size(); ++c)
            table[c] = replacements[c].size() == 1 && replacements[c][0] == static_cast<char>(c);
        return table;
    }

    constexpr std::array<bool, 256> kept = kept_characters();

    // U+00C0 to U+017F (Latin-1 Supplement letters and Latin Extended-A): the base letters, the
    // way ICU's Latin-ASCII writes them (and the multiplication and division signs).
    constexpr std::string_view latin_letters[] = {
        "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I", // U+00C0
        "D", "N", "O", "O", "O", "O", "O", " ", "O", "U", "U", "U", "U", "Y", "TH", "ss", // U+00D0
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i", // U+00E0
        "d", "n", "o", "o", "o", "o", "o", "/", "o", "u", "u", "u", "u", "y", "th", "y", // U+00F0
        "A", "a", "A", "a", "A", "a", "C", "c", "C", "c", "C", "c", "C", "c", "D", "d", // U+0100
        "D", "d", "E", "e", "E", "e", "E", "e", "E", "e", "E", "e", "G", "g", "G", "g", // U+0110
        "G", "g", "G", "g", "H", "h", "H", "h", "I", "i", "I", "i", "I", "i", "I", "i", // U+0120
        "I", "i", "IJ", "ij", "J", "j", "K", "k", "q", "L", "l", "L", "l", "L", "l", "L", // U+0130
        "l", "L", "l", "N", "n", "N", "n", "N", "n", "'n", "N", "n", "O", "o", "O", "o", // U+0140
        "O", "o", "OE", "oe", "R", "r", "R", "r", "R", "r", "S", "s", "S", "s", "S", "s", // U+0150
        "S", "s", "T", "t", "T", "t", "T", "t", "U", "u", "U", "u", "U", "u", "U", "u", // U+0160
        "U", "u", "U", "u", "W", "w", "Y", "y", "Y", "Z", "z", "Z", "z", "Z", "z", "s", // U+0170
    };
    constexpr char32_t first_latin_letter = 0xC0;

    // The length of the UTF-8 sequence that starts with lead, 1 for a byte that starts none.
    std::size_t sequence_length(unsigned char lead)
    {
        if (lead >= 0xF0 && lead < 0xF8)
            return 4;
        if (lead >= 0xE0)
            return lead < 0xF0 ? 3 : 1;
        return lead >= 0xC2 ? 2 : 1;
    }

    // Appends text: ASCII through the table, the letters of latin_letters (which the table
    // writes as ICU does, many times faster) as their base letters, any other character as a
    // blank; or, with other_stops, stops there and returns false.
    bool append_mapped(std::string& out, std::string_view text, bool other_stops)
    {
        for (std::size_t at = 0; at < text.size();) {
            // Most text is X characters already: copied a run at a time.
            std::size_t run = at;
            while (run < text.size() && kept[static_cast<unsigned char>(text[run])])
                ++run;
            out.append(text.data() + at, run - at);
            at = run;
            if (at == text.size())
                break;
            const auto lead = static_cast<unsigned char>(text[at]);
            if (lead < 0x80) {
                out += replacements[lead];
                ++at;
                continue;
            }
            std::size_t length = sequence_length(lead);
            bool whole = at + length <= text.size();
            for (std::size_t k = 1; whole && k < length; ++k)
                whole = (static_cast<unsigned char>(text[at + k]) & 0xC0) == 0x80;
            if (whole && length == 2) {
                const char32_t code
                    = ((lead & 0x1FU) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3FU);
                if (code >= first_latin_letter
                    && code < first_latin_letter + std::size(latin_letters)) {
                    out += latin_letters[code - first_latin_letter];
                    at += length;
                    continue;
                }
            }
            if (other_stops)
                return false;
            out += ' ';
            at += whole ? length : 1;
        }
        return true;
    }

#if defined(KAVREL_HAVE_ICU)
    // ICU's transliterator is slow to make and may not be shared between threads: each thread
    // makes its own the first time it meets a character the Latin table cannot write, and keeps
    // it.
    class Transliteration {
    public:
        Transliteration()
        {
            UErrorCode status = U_ZERO_ERROR;
            transliterator_.reset(icu::Transliterator::createInstance(
                "Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
            if (U_FAILURE(status))
                transliterator_.reset();
        }

        // text transliterated, valid until the next call; empty when ICU failed.
        std::string_view operator()(std::string_view text)
        {
            if (!transliterator_)
                return {};
            icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
                icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
            transliterator_->transliterate(unicode);
            result_.clear();
            unicode.toUTF8String(result_);
            return result_;
        }

        bool works() const { return transliterator_ != nullptr; }

    private:
        std::unique_ptr<icu::Transliterator> transliterator_;
        std::string result_;
    };

    Transliteration& this_threads_transliteration()
    {
        thread_local Transliteration transliteration;
        return transliteration;
    }
#endif

    bool to_mend(unsigned char c)
    {
        return c < 0x20 || c == 0x7F || c == '{' || c == '}' || c == '@';
    }

    // Where the first byte that may need mending is, from start on; out.size() when none is.
    std::size_t first_to_mend(const std::string& out, std::size_t start)
    {
#if defined(__SSE2__)
        // These bytes are rare: 16 are looked at together, the last 16 of out too, which may
        // reach back before start, so that no line ends in a byte-by-byte loop.
        if (out.size() >= 16) {
            const auto found_in = [&](std::size_t from) {
                const __m128i bytes
                    = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out.data() + from));
                const __m128i control
                    = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
                const __m128i marks
                    = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('@'))),
                        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('{')),
                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('}'))));
                return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, marks)));
            };
            std::size_t at = start;
            for (; out.size() - at > 16; at += 16)
                if (const unsigned found = found_in(at))
                    return at + static_cast<std::size_t>(__builtin_ctz(found));
            const std::size_t last = out.size() - 16;
            unsigned found = found_in(last);
            if (last < at)
                found &= ~0U << (at - last); // bytes before the line are not looked at
            return found ? last + static_cast<std::size_t>(__builtin_ctz(found)) : out.size();
        }
#endif
        for (std::size_t at = start; at < out.size(); ++at)
            if (to_mend(static_cast<unsigned char>(out[at])))
                return at;
        return out.size();
    }

} // namespace

bool swift_character(char c) { return kept[static_cast<unsigned char>(c)]; }

void append_swift_text(std::string& out, std::string_view text)
{
#if defined(KAVREL_HAVE_ICU)
    const std::size_t start = out.size();
    if (append_mapped(out, text, true))
        return;
    out.resize(start);
    Transliteration& transliterate = this_threads_transliteration();
    if (transliterate.works()) {
        // What ICU leaves outside ASCII becomes blanks.
        append_mapped(out, transliterate(text), false);
        return;
    }
#endif
    append_mapped(out, text, false);
}

bool transliterates_every_script()
{
#if defined(KAVREL_HAVE_ICU)
    return this_threads_transliteration().works();
#else
    return false;
#endif
}

bool may_need_mending_bytes(std::string_view text)
{
    char before = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '{' || c == '}' || (c == '@' && before == '@'))
            return true;
        before = c;
    }
    return false;
}

void mend_mt940_text(std::string& out, std::size_t start)
{
    std::size_t at = first_to_mend(out, start);
    if (at == out.size())
        return;
    std::string mended(out, at);
    out.resize(at);
    for (const char c : mended) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            out += ' ';
        else if (c == '{')
            out += '(';
        else if (c == '}')
            out += ')';
        else {
            if (c == '@' && out.size() > start && out.back() == '@')
                out += ' ';
            out += c;
        }
    }
}

} // namespace kavrel
