#include "csv/records.h"

namespace kavrel {

namespace {
    constexpr std::size_t chunk = 1 << 20;
}

void CsvRecord::clear()
{
    for (std::string* field : { &date, &name, &currency, &gross, &fee, &invoice, &balance, &address, &reference, &type })
        field->clear();
}

RecordReader::RecordReader(ByteSource& source)
    : source_(source)
{
}

bool RecordReader::fill()
{
    if (exhausted_)
        return false;
    buffer_.erase(0, position_);
    position_ = 0;
    // Read at least as much as is held, so a record longer than a chunk is rescanned only
    // a logarithmic number of times.
    const std::size_t wanted = std::max(chunk, buffer_.size());
    const std::size_t old_size = buffer_.size();
    buffer_.resize(old_size + wanted);
    const std::size_t count = source_.read(buffer_.data() + old_size, wanted);
    buffer_.resize(old_size + count);
    if (count == 0)
        exhausted_ = true;
    return count > 0;
}

std::optional<std::string_view> RecordReader::next_raw()
{
    std::string scratch;
    for (;;) {
        if (position_ == buffer_.size() && !fill())
            return std::nullopt;
        std::size_t end_of_record = 0;
        const std::size_t taken = detail::parse_record(buffer_.data() + position_, buffer_.size() - position_,
            exhausted_, scratch, end_of_record, [](std::size_t, std::string_view) { });
        if (taken == detail::incomplete) {
            fill(); // once exhausted, the next parse takes the rest as the last record
            continue;
        }
        const std::string_view record(buffer_.data() + position_, end_of_record);
        position_ += taken;
        return record;
    }
}

std::vector<std::string> split_fields(std::string_view record)
{
    std::vector<std::string> fields;
    std::string scratch;
    for_each_field(record, scratch, [&](std::size_t, std::string_view field) { fields.emplace_back(field); });
    return fields;
}

void fill_record(std::string_view raw_record, const ConversionSettings& settings, CsvRecord& record)
{
    record.clear();
    std::string* const targets[] = { &record.date, &record.name, &record.currency, &record.gross, &record.fee,
        &record.invoice, &record.balance, &record.address, &record.reference, &record.type };
    const auto columns = column_values(settings);
    std::int64_t last_column = 0;
    for (const std::int32_t column : columns)
        last_column = std::max<std::int64_t>(last_column, column);
    std::string scratch;
    for_each_field(raw_record, scratch, [&](std::size_t field_number, std::string_view field) {
        if (static_cast<std::int64_t>(field_number) > last_column)
            return;
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (static_cast<std::int64_t>(field_number) == columns[i])
                targets[i]->assign(field);
    });
}

LineRead Paypal_line(RecordReader& reader, const ConversionSettings& settings, CsvRecord& record)
{
    const auto raw = reader.next_raw();
    if (!raw)
        return LineRead::end;
    if (raw->empty()) {
        record.clear();
        return LineRead::empty;
    }
    fill_record(*raw, settings, record);
    record.gross = Remove_thousend_dot(record.gross);
    record.fee = Remove_thousend_dot(record.fee);
    record.balance = Remove_thousend_dot(record.balance);
    return LineRead::record;
}

} // namespace kavrel
