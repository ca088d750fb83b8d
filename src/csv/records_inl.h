#pragma once

// Template part of records.h: the one CSV state machine, shared by the record reader and the
// field splitter. Quoted field: up to the closing quote, a doubled quote standing for one quote;
// whatever follows a closing quote up to the next separator is taken as it is; an unquoted field
// runs to the next comma or line end, quotes in it being ordinary characters.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, comma),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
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
std::size_t parse_record(
    const char* data, std::size_t size, bool at_end, std::size_t& end_of_record, Visit&& visit)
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
                    field.plain_text
                        = std::string_view(text_start, static_cast<std::size_t>(end - text_start));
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
                field.plain_text
                    = std::string_view(text_start, static_cast<std::size_t>(quote - text_start));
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
            field.plain_text
                = std::string_view(position, static_cast<std::size_t>(separator - position));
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

// Quotes, commas and line-end bytes (CR, LF) of 64 bytes as bit masks, bit i for byte i.
struct BlockMasks {
    std::uint64_t quote = 0;
    std::uint64_t comma = 0;
    std::uint64_t line_end = 0;
};

inline BlockMasks classify(const char* p)
{
    BlockMasks masks;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        const auto quotes
            = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
        const auto commas
            = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)));
        const auto line_ends = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
        masks.quote |= std::uint64_t(quotes) << (16 * part);
        masks.comma |= std::uint64_t(commas) << (16 * part);
        masks.line_end |= std::uint64_t(line_ends) << (16 * part);
    }
#else
    for (int i = 0; i < 64; ++i) {
        masks.quote |= std::uint64_t(p[i] == '"') << i;
        masks.comma |= std::uint64_t(p[i] == ',') << i;
        masks.line_end |= std::uint64_t(p[i] == '\r' || p[i] == '\n') << i;
    }
#endif
    return masks;
}

// Bit i: parity of the bits 0..i.
inline std::uint64_t prefix_xor(std::uint64_t bits)
{
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

inline constexpr std::size_t irregular = incomplete - 1;

// A field from its raw bytes: a plain slice where the text needs no decoding.
inline RawField raw_field(std::string_view raw)
{
    RawField field { raw, true, raw };
    if (!raw.empty() && raw.front() == '"') {
        const std::string_view inner
            = raw.size() >= 2 ? raw.substr(1, raw.size() - 2) : std::string_view();
        if (raw.size() >= 2 && raw.back() == '"' && inner.find('"') == std::string_view::npos)
            field.plain_text = inner;
        else
            field.plain = false; // doubled quotes, text after the closing quote, or unterminated
    }
    return field;
}

// Where the fields of one record lie: field k (from 1) runs from just after the separator
// ending field k - 1 (from the record's start for the first) to ends[k - 1].
struct RecordFields {
    const char* data = nullptr;
    std::size_t length = 0; // the record without its line end
    std::vector<std::size_t> ends;
    std::size_t count = 0;
    // The fields whose ends are in ends: all count of them unless the finder was told to keep
    // fewer (it may keep some more than told).
    std::size_t kept = 0;
    // Every quote of the record opens a field or closes it right before its separator: a field
    // is its bytes, or they without their first and last byte when it starts with a quote.
    bool plain_quotes = false;

    void clear(const char* record_data)
    {
        data = record_data;
        count = 0;
        kept = 0;
        plain_quotes = false;
    }
    // Room for at least another 64 fields, so that add needs no check, but never much more than
    // a record of size bytes can have (size + 1 fields): a record of commas takes no spare room.
    void reserve_block(std::size_t size)
    {
        if (kept + 64 > ends.size())
            ends.resize(std::min(2 * kept + 128, size + 65));
    }
    void add(std::size_t end) { ends[kept++] = end; }
    // Writes the end block + i for each set bit i of bits (at most 64) from to on; gives how
    // many it wrote.
    static std::size_t add_all(std::size_t* to, std::size_t block, std::uint64_t bits)
    {
        std::size_t* const from = to;
        for (; bits; bits &= bits - 1)
            *to++ = block + static_cast<std::size_t>(__builtin_ctzll(bits));
        return static_cast<std::size_t>(to - from);
    }
    // add_all for processors that count bits in one instruction (POPCNT, TZCNT). Writes eight
    // ends at a time, some of them beyond the set bits, into the room reserve_block made: a loop
    // that stops at the last bit costs a mispredicted branch in nearly every block.
    static std::size_t add_all_unrolled(std::size_t* to, std::size_t block, std::uint64_t bits)
    {
        const auto added = static_cast<std::size_t>(std::popcount(bits));
        for (std::size_t i = 0; i < 8; ++i) {
            to[i] = block + static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
        }
        for (std::size_t i = 8; bits; ++i) {
            to[i] = block + static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
        }
        return added;
    }
    // Field k, 1 <= k <= kept.
    RawField field(std::size_t k) const
    {
        const std::size_t start = k == 1 ? 0 : ends[k - 2] + 1;
        const std::string_view raw(data + start, ends[k - 1] - start);
        if (!plain_quotes)
            return raw_field(raw);
        if (!raw.empty() && raw.front() == '"')
            return { raw, true, raw.substr(1, raw.size() - 2) };
        return { raw, true, raw };
    }
    std::string_view record() const { return std::string_view(data, length); }
};

// Finds the fields of one record with parse_record, keeping all of them.
inline std::size_t find_fields(
    const char* data, std::size_t size, bool at_end, RecordFields& fields)
{
    fields.clear(data);
    const std::size_t taken
        = parse_record(data, size, at_end, fields.length, [&](std::size_t, const RawField& field) {
              fields.reserve_block(size);
              fields.add(static_cast<std::size_t>(field.raw.data() + field.raw.size() - data));
          });
    fields.count = fields.kept;
    return taken;
}

inline constexpr std::size_t all_fields = static_cast<std::size_t>(-1);

// find_fields for records whose quotes open only at the start of a field (or right after a
// closing quote, as the second of a doubled quote), where both readings agree. Works on 64
// bytes at a time with the operations of Classifier. Keeps at least the first keep fields
// (all when keep is all_fields) and counts the others. Gives `irregular` when a quote opens
// anywhere else; find_fields then parses the record exactly.
template <class Classifier>
inline std::size_t scan_regular_fields(
    const char* data, std::size_t size, bool at_end, RecordFields& fields, std::size_t keep)
{
    fields.clear(data);
    // Local copies of the field list: stores into ends could otherwise change its members, as
    // far as the compiler knows, and each block would reload them.
    std::size_t* ends = fields.ends.data();
    std::size_t room = fields.ends.size();
    std::size_t kept = 0;
    std::size_t passed = 0; // fields after the kept ones, counted only
    bool inside = false; // inside quotes where the block starts
    bool after_separator = true; // the byte before the block is a separator, or the record starts
    bool after_closer = false; // the byte before the block is a closing quote
    // A closing quote in the blocks before that is not followed by a separator; one that ends a
    // block is judged by the first byte of the next.
    bool inner_quote = false;
    bool closer_at_block_end = false;
    alignas(16) char last_block[64];
    for (std::size_t block = 0; block < size; block += 64) {
        const std::size_t length = std::min<std::size_t>(64, size - block);
        const char* bytes = data + block;
        if (length < 64) {
            std::memset(last_block, 0, sizeof last_block);
            std::memcpy(last_block, bytes, length);
            bytes = last_block;
        }
        const BlockMasks masks = Classifier::classify(bytes);
        if (kept + 64 > room) {
            fields.kept = kept;
            fields.reserve_block(size);
            ends = fields.ends.data();
            room = fields.ends.size();
        }
        const std::uint64_t valid
            = length == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << length) - 1;
        const std::uint64_t in_quotes
            = Classifier::prefix_xor(masks.quote) ^ (inside ? ~std::uint64_t(0) : 0);
        const std::uint64_t openers = masks.quote & in_quotes;
        const std::uint64_t closers = masks.quote & ~in_quotes;
        const std::uint64_t commas = masks.comma & ~in_quotes & valid;
        const std::uint64_t line_ends = masks.line_end & ~in_quotes & valid;
        const std::uint64_t separators = commas | line_ends;
        const std::uint64_t before_separator = (separators << 1) | std::uint64_t(after_separator);
        const std::uint64_t before_closer = (closers << 1) | std::uint64_t(after_closer);
        // A closing quote followed by other text needs no check: the text after it runs to the
        // next separator in both readings, and decode_field gives it the same way.
        const std::uint64_t odd = openers & ~(before_separator | before_closer);
        // A quote that opens anywhere but after a separator is odd (above) or the second of a
        // doubled quote, whose first is a closing quote not followed by a separator.
        const std::uint64_t inner_quotes = closers & ~(separators >> 1) & ~(std::uint64_t(1) << 63);
        inner_quote = inner_quote || (closer_at_block_end && !(separators & 1));

        if (line_ends) {
            const auto bit = static_cast<unsigned>(__builtin_ctzll(line_ends));
            const std::uint64_t before = (std::uint64_t(1) << bit) - 1;
            if (odd & (before | (std::uint64_t(1) << bit)))
                return irregular;
            if (kept < keep)
                kept += Classifier::add_all(ends + kept, block, commas & before);
            else
                passed += static_cast<std::size_t>(std::popcount(commas & before));
            const std::size_t at = block + bit;
            if (passed == 0)
                ends[kept++] = at;
            else
                ++passed;
            fields.kept = kept;
            fields.count = kept + passed;
            fields.length = at;
            fields.plain_quotes = !inner_quote && !(inner_quotes & before);
            if (data[at] == '\r') {
                if (at + 1 == size && !at_end)
                    return incomplete;
                if (at + 1 < size && data[at + 1] == '\n')
                    return at + 2;
            }
            return at + 1;
        }
        if (odd & valid)
            return irregular;
        if (kept < keep)
            kept += Classifier::add_all(ends + kept, block, commas);
        else
            passed += static_cast<std::size_t>(std::popcount(commas));
        inside = in_quotes >> 63;
        after_separator = separators >> 63;
        after_closer = closers >> 63;
        closer_at_block_end = closers >> 63;
        inner_quote = inner_quote || (inner_quotes & valid) != 0;
    }
    if (!at_end)
        return incomplete;
    fields.kept = kept;
    fields.reserve_block(size);
    if (passed == 0)
        fields.add(size);
    else
        ++passed;
    fields.count = fields.kept + passed;
    fields.length = size;
    return size;
}

// The classification every build has: SSE2 where there is SSE2, else byte by byte.
struct BaselineClassifier {
    static BlockMasks classify(const char* p) { return detail::classify(p); }
    static std::uint64_t prefix_xor(std::uint64_t bits) { return detail::prefix_xor(bits); }
    static std::size_t add_all(std::size_t* to, std::size_t block, std::uint64_t bits)
    {
        return RecordFields::add_all(to, block, bits);
    }
};

// scan_regular_fields with the baseline classification.
inline std::size_t find_regular_fields_baseline(const char* data, std::size_t size, bool at_end,
    RecordFields& fields, std::size_t keep = all_fields)
{
    return scan_regular_fields<BaselineClassifier>(data, size, at_end, fields, keep);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define KAVREL_AVX2_FIELDS 1
// This processor has what find_regular_fields_avx2 needs; asked once.
bool avx2_fields_supported();
// scan_regular_fields with AVX2, BMI, POPCNT and PCLMUL; only where avx2_fields_supported().
std::size_t find_regular_fields_avx2(const char* data, std::size_t size, bool at_end,
    RecordFields& fields, std::size_t keep = all_fields);
#endif

// scan_regular_fields with the fastest classification this processor has.
std::size_t find_regular_fields(const char* data, std::size_t size, bool at_end,
    RecordFields& fields, std::size_t keep = all_fields);

} // namespace kavrel::detail

namespace kavrel {

template <class Visit>
void for_each_field(std::string_view record, std::string& scratch, Visit&& visit)
{
    std::size_t end_of_record = 0;
    detail::parse_record(record.data(), record.size(), true, end_of_record,
        [&](std::size_t k, const detail::RawField& field) {
            if (field.plain) {
                visit(k, field.plain_text);
            } else {
                detail::decode_field(field.raw, scratch);
                visit(k, std::string_view(scratch));
            }
        });
}

} // namespace kavrel
