#pragma once

#include "csv/records_inl.h"
#include "io/byte_stream.h"
#include "settings/conversion_settings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavrel {

// The longest record the reader takes, without its line end. Memory follows the longest record,
// and a PayPal export's lines stay far below this.
inline constexpr std::size_t max_record_bytes = std::size_t(1) << 20;
// The most fields a first record (the header) may have; PayPal headers have about 50.
inline constexpr std::size_t max_header_fields = 1000;

// Bytes a RecordReader's records and fields are followed by in its memory, whatever they hold: a
// text handed out can be looked at 16 bytes at a time without reading past what is allocated.
inline constexpr std::size_t readable_after_record = 16;

// Why a RecordReader hands out no further record.
enum class ReadStop {
    none, // records may follow
    end, // the input is exhausted
    too_long, // a record longer than max_record_bytes
    too_many_fields, // a first record of more than max_header_fields fields
    read_error, // the source failed; the record it broke off is not handed out
};

// Splits CSV input into records, leniently, so that any bytes give records: a doubled quote
// inside a quoted field is one quote, text after a closing quote belongs to the field, a quote
// inside an unquoted field is an ordinary character, a line end inside a quoted field belongs
// to the field, and outside quotes a record ends at CR LF, a lone CR or a lone LF. An
// unterminated quote runs to the end of the input.
// A record beyond the limits above stops the reader: nothing after it is read.
class RecordReader {
public:
    explicit RecordReader(ByteSource& source);
    // A reader that goes on from a record boundary: source starts there, at offset in the input,
    // and the header lies before.
    RecordReader(ByteSource& source, std::uint64_t offset);
    // Goes on from a record boundary of source (as the constructor above), keeping the buffer.
    void restart(ByteSource& source, std::uint64_t offset);
    // The raw bytes of the next record without its line end, valid until the next call;
    // nullopt once the reader stops (see stop()).
    std::optional<std::string_view> next_raw();
    // The next record's fields, valid until the next call; nullptr once the reader stops.
    const detail::RecordFields* next_fields();
    // From the next record on, next_fields keeps the ends of the first count fields only (of
    // all of them for detail::all_fields), and counts the others: cheaper where a caller reads
    // only the first few columns.
    void keep_fields(std::size_t count) { keep_ = count; }
    bool failed() const { return source_->failed(); }
    // Why the reader stopped; ReadStop::none while it hands out records.
    ReadStop stop() const { return stop_; }
    // Byte offset in the input of the record the next call reads; once the reader has stopped
    // at a refused record, where that record starts.
    std::uint64_t offset() const { return consumed_ + position_; }

private:
    bool fill();
    const detail::RecordFields* stop_at(ReadStop reason);
    ByteSource* source_;
    // Not a std::string: growing one zero-fills memory that the next read overwrites anyway.
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    std::size_t read_size_; // bytes asked of the source at a time, growing on long inputs
    std::uint64_t consumed_ = 0; // input bytes before buffer_[0]
    bool exhausted_ = false;
    bool first_record_ = true;
    ReadStop stop_ = ReadStop::none;
    std::size_t keep_ = detail::all_fields;
    detail::RecordFields fields_;
};

// The fields of one raw record, numbered from 1 (index 0 is field 1), without their quotes.
std::vector<std::string> split_fields(std::string_view record);

// Whether tail, the bytes from the start of a file's last record to its end, breaks off inside
// that record, as an interrupted download leaves it: no line end, and a quoted field left open
// or fewer fields than the header's header_fields.
bool record_cut_off(std::string_view tail, std::size_t header_fields);

// Calls visit(k, field) for each field k (from 1) of a raw record. field is the field's text
// without its quotes; a view into record when nothing needed unescaping, else into scratch.
template <class Visit>
void for_each_field(std::string_view record, std::string& scratch, Visit&& visit);

} // namespace kavrel
