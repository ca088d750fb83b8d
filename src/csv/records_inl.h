#pragma once

// Template part of records.h: the one CSV state machine, shared by the record reader and the
// field splitter. Quoted field: up to the closing quote, a doubled quote standing for one quote;
// whatever follows a closing quote up to the next separator is taken as it is; an unquoted field
// runs to the next comma or line end, quotes in it being ordinary characters.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavrel::detail {

inline constexpr std::size_t incomplete = static_cast<std::size_t>(-1);

// First quote in [p, end), or end.
inline const char* find_quote(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote));
        if (mask)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; p < end; ++p)
        if (*p == '"')
            return p;
    return end;
}

// First comma, CR or LF in [p, end), or end.
inline const char* find_separator(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(
            _mm_cmpeq_epi8(bytes, comma), _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
        const int mask = _mm_movemask_epi8(hits);
        if (mask)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; p < end; ++p)
        if (*p == ',' || *p == '\r' || *p == '\n')
            return p;
    return end;
}

// The text of a field from its raw bytes (between its separators), quotes resolved.
inline void decode_field(std::string_view raw, std::string& text)
{
    text.clear();
    if (raw.empty() || raw.front() != '"') {
        text.assign(raw);
        return;
    }
    std::size_t at = 1;
    for (;;) {
        const std::size_t quote = raw.find('"', at);
        if (quote == std::string_view::npos) {
            text.append(raw.substr(at)); // an unterminated quote runs to the end
            return;
        }
        text.append(raw.substr(at, quote - at));
        if (quote + 1 < raw.size() && raw[quote + 1] == '"') {
            text.push_back('"');
            at = quote + 2;
            continue;
        }
        text.append(raw.substr(quote + 1));
        return;
    }
}

// A field as the parser hands it out: its raw bytes, and its text where that is a plain slice
// of them (no doubled quote, nothing after the closing quote); else decode_field gives the text.
struct RawField {
    std::string_view raw;
    bool plain;
    std::string_view plain_text;
};

// Parses one record from [data, data + size). Calls visit(k, RawField) for each field k (from
// 1). Returns how many bytes the record took, its line end included, or `incomplete` when the
// bytes end inside the record and more may follow (at_end false). end_of_record receives the
// length of the record without its line end.
template <class Visit>
std::size_t parse_record(const char* data, std::size_t size, bool at_end, std::size_t& end_of_record, Visit&& visit)
{
    const char* const end = data + size;
    const char* position = data;
    for (std::size_t field_number = 1;; ++field_number) {
        const char* const field_start = position;
        RawField field { {}, true, {} };
        if (position < end && *position == '"') {
            const char* text_start = position + 1;
            const char* scan = text_start;
            for (;;) {
                const char* quote = find_quote(scan, end);
                if (quote == end) {
                    if (!at_end)
                        return incomplete;
                    field.plain_text = std::string_view(text_start, static_cast<std::size_t>(end - text_start));
                    position = end;
                    break;
                }
                if (quote + 1 == end && !at_end)
                    return incomplete; // cannot tell a closing quote from a doubled one yet
                if (quote + 1 < end && quote[1] == '"') {
                    field.plain = false;
                    scan = quote + 2;
                    continue;
                }
                field.plain_text = std::string_view(text_start, static_cast<std::size_t>(quote - text_start));
                position = quote + 1;
                break;
            }
            const char* separator = find_separator(position, end);
            if (separator == end && !at_end)
                return incomplete;
            if (separator != position)
                field.plain = false;
            position = separator;
        } else {
            const char* separator = find_separator(position, end);
            if (separator == end && !at_end)
                return incomplete;
            field.plain_text = std::string_view(position, static_cast<std::size_t>(separator - position));
            position = separator;
        }
        field.raw = std::string_view(field_start, static_cast<std::size_t>(position - field_start));
        visit(field_number, field);
        if (position < end && *position == ',') {
            ++position;
            continue;
        }
        end_of_record = static_cast<std::size_t>(position - data);
        if (position == end)
            return size;
        // A line end: CR LF, lone CR or lone LF.
        if (*position == '\r') {
            if (position + 1 == end && !at_end)
                return incomplete;
            if (position + 1 < end && position[1] == '\n')
                return end_of_record + 2;
        }
        return end_of_record + 1;
    }
}

} // namespace kavrel::detail

namespace kavrel {

template <class Visit> void for_each_field(std::string_view record, std::string& scratch, Visit&& visit)
{
    std::size_t end_of_record = 0;
    detail::parse_record(
        record.data(), record.size(), true, end_of_record, [&](std::size_t k, const detail::RawField& field) {
            if (field.plain) {
                visit(k, field.plain_text);
            } else {
                detail::decode_field(field.raw, scratch);
                visit(k, std::string_view(scratch));
            }
        });
}

} // namespace kavrel
