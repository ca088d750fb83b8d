#pragma once

// Template part of records.h: the one CSV state machine, shared by the record reader (which
// only needs to know where a record ends) and the field splitter.

#include <cstring>
#include <string>
#include <string_view>

namespace kavrel::detail {

inline constexpr std::size_t incomplete = static_cast<std::size_t>(-1);

// Parses one record from [data, data + size). Calls visit(k, field) for each field.
// Returns how many bytes the record took, its line end included, or `incomplete` when the
// bytes end inside the record and more may follow (at_end false). end_of_record receives the
// length of the record without its line end.
template <class Visit>
std::size_t parse_record(const char* data, std::size_t size, bool at_end, std::string& scratch,
    std::size_t& end_of_record, Visit&& visit)
{
    std::size_t position = 0;
    for (std::size_t field_number = 1;; ++field_number) {
        std::string_view field;
        bool field_in_scratch = false;
        const bool quoted = position < size && data[position] == '"';
        if (quoted) {
            // Quoted: up to the closing quote; a doubled quote stands for one quote.
            ++position;
            std::size_t start = position;
            for (;;) {
                const void* quote = std::memchr(data + position, '"', size - position);
                if (!quote) {
                    if (!at_end)
                        return incomplete;
                    // An unterminated quote runs to the end of the input.
                    if (field_in_scratch)
                        scratch.append(data + start, size - start);
                    else
                        field = std::string_view(data + start, size - start);
                    position = size;
                    break;
                }
                std::size_t at = static_cast<std::size_t>(static_cast<const char*>(quote) - data);
                if (at + 1 >= size && !at_end)
                    return incomplete; // cannot tell a closing quote from a doubled one yet
                if (at + 1 < size && data[at + 1] == '"') {
                    if (!field_in_scratch) {
                        scratch.assign(data + start, at - start);
                        field_in_scratch = true;
                    } else {
                        scratch.append(data + start, at - start);
                    }
                    scratch.push_back('"');
                    position = at + 2;
                    start = position;
                    continue;
                }
                if (field_in_scratch)
                    scratch.append(data + start, at - start);
                else
                    field = std::string_view(data + start, at - start);
                position = at + 1;
                break;
            }
        }
        // Unquoted text, or what stands between a closing quote and the next comma: taken as it is.
        std::size_t tail = position;
        while (tail < size && data[tail] != ',' && data[tail] != '\r' && data[tail] != '\n')
            ++tail;
        if (tail == size && !at_end)
            return incomplete;
        if (tail > position) {
            if (!quoted) {
                field = std::string_view(data + position, tail - position);
            } else {
                if (!field_in_scratch) {
                    scratch.assign(field);
                    field_in_scratch = true;
                }
                scratch.append(data + position, tail - position);
            }
        }
        position = tail;
        visit(field_number, field_in_scratch ? std::string_view(scratch) : field);
        if (position < size && data[position] == ',') {
            ++position;
            continue;
        }
        end_of_record = position;
        if (position == size)
            return size;
        // A line end: CR LF, lone CR or lone LF.
        if (data[position] == '\r') {
            if (position + 1 == size && !at_end)
                return incomplete;
            if (position + 1 < size && data[position + 1] == '\n')
                return position + 2;
        }
        return position + 1;
    }
}

} // namespace kavrel::detail

namespace kavrel {

template <class Visit> void for_each_field(std::string_view record, std::string& scratch, Visit&& visit)
{
    std::size_t end_of_record = 0;
    detail::parse_record(record.data(), record.size(), true, scratch, end_of_record, visit);
}

} // namespace kavrel
