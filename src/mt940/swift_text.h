#pragma once

#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <string_view>

namespace kavrel {

// Whether c belongs to the SWIFT X character set: a-z A-Z 0-9 / - ? : ( ) . , ' + and the blank.
bool swift_character(char c);

// Appends UTF-8 text in the SWIFT X character set: letters of other scripts and with diacritics
// transliterated to Latin ones, every other character replaced by its nearest X character or a
// blank. Safe to call from several threads at once.
void append_swift_text(std::string& out, std::string_view text);

// Whether letters of every script are transliterated; without ICU only Latin letters with
// diacritics are, and other scripts become blanks.
bool transliterates_every_script();

// Makes out from start on a text that no MT940 reader refuses: control characters become blanks,
// braces parentheses, and a blank goes between two "@", which some readers take for a line end.
void mend_mt940_text(std::string& out, std::size_t start);
// Whether text holds what mend_mt940_text changes, byte by byte.
bool may_need_mending_bytes(std::string_view text);

// may_need_mending_bytes; with readable_after, the 15 bytes after text are in memory that may be
// read, and text is looked at 16 bytes at a time. Inline: it runs for nearly every booked row.
inline bool may_need_mending(std::string_view text, bool readable_after)
{
#if defined(__SSE2__)
    if (readable_after) {
        unsigned at_before = 0; // the byte before the 16 looked at is an "@"
        for (std::size_t at = 0; at < text.size(); at += 16) {
            const __m128i bytes
                = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
            const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)),
                _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('{')),
                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('}'))));
            const auto odd = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, marks)));
            const auto ats = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('@'))));
            const std::size_t left = text.size() - at;
            const unsigned valid = left >= 16 ? 0xFFFFU : (1U << left) - 1;
            if ((odd | (ats & ((ats << 1) | at_before))) & valid)
                return true;
            at_before = (ats >> 15) & 1U;
        }
        return false;
    }
#endif
    return may_need_mending_bytes(text);
}

} // namespace kavrel
