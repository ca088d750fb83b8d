#include "csv/records.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kavrel {

namespace {
    constexpr std::size_t chunk = 1 << 20;
}

void CsvRecord::clear()
{
    for (std::string* field :
        { &date, &name, &currency, &gross, &fee, &invoice, &balance, &address, &reference, &type })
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
    const std::size_t kept = size_ - position_;
    consumed_ += position_;
    // Read at least as much as is kept, so a record longer than a chunk is parsed again only
    // a logarithmic number of times.
    const std::size_t wanted = std::max(chunk, kept);
    if (kept + wanted > capacity_) {
        const std::size_t capacity = std::max(kept + wanted, 2 * capacity_);
        auto larger = std::make_unique_for_overwrite<char[]>(capacity);
        if (kept > 0)
            std::memcpy(larger.get(), buffer_.get() + position_, kept);
        buffer_ = std::move(larger);
        capacity_ = capacity;
    } else if (kept > 0) {
        std::memmove(buffer_.get(), buffer_.get() + position_, kept);
    }
    position_ = 0;
    size_ = kept;
    const std::size_t count = source_.read(buffer_.get() + size_, wanted);
    size_ += count;
    if (count == 0)
        exhausted_ = true;
    return count > 0;
}

const detail::RecordFields* RecordReader::next_fields()
{
    for (;;) {
        if (position_ == size_ && !fill())
            return nullptr;
        const char* const start = buffer_.get() + position_;
        const std::size_t available = size_ - position_;
        std::size_t taken = detail::find_regular_fields(start, available, exhausted_, fields_);
        if (taken == detail::irregular)
            taken = detail::find_fields(start, available, exhausted_, fields_);
        if (taken == detail::incomplete) {
            fill(); // once exhausted, the next parse takes the rest as the last record
            continue;
        }
        position_ += taken;
        return &fields_;
    }
}

std::optional<std::string_view> RecordReader::next_raw()
{
    const detail::RecordFields* fields = next_fields();
    if (!fields)
        return std::nullopt;
    return fields->record();
}

std::vector<std::string> split_fields(std::string_view record)
{
    std::vector<std::string> fields;
    std::string scratch;
    for_each_field(
        record, scratch, [&](std::size_t, std::string_view field) { fields.emplace_back(field); });
    return fields;
}

namespace {

    // Which record fields take which column.
    class ColumnPlan {
    public:
        ColumnPlan(const ConversionSettings& settings, CsvRecord& record)
            : columns_(column_values(settings))
            , targets_ { &record.date, &record.name, &record.currency, &record.gross, &record.fee,
                &record.invoice, &record.balance, &record.address, &record.reference, &record.type }
        {
        }

        // Fills the record from fields; a column that the record does not reach stays empty.
        void take(const detail::RecordFields& fields)
        {
            for (std::size_t i = 0; i < columns_.size(); ++i) {
                if (columns_[i] < 1 || static_cast<std::size_t>(columns_[i]) > fields.count)
                    continue;
                const detail::RawField field = fields.field(static_cast<std::size_t>(columns_[i]));
                if (field.plain)
                    targets_[i]->assign(field.plain_text);
                else
                    detail::decode_field(field.raw, *targets_[i]);
            }
        }

    private:
        std::array<std::int32_t, 10> columns_;
        std::array<std::string*, 10> targets_;
    };

} // namespace

void fill_record(std::string_view raw_record, const ConversionSettings& settings, CsvRecord& record)
{
    record.clear();
    detail::RecordFields fields;
    detail::find_fields(raw_record.data(), raw_record.size(), true, fields);
    ColumnPlan(settings, record).take(fields);
}

LineRead Paypal_line(RecordReader& reader, const ConversionSettings& settings, CsvRecord& record)
{
    const detail::RecordFields* fields = reader.next_fields();
    if (!fields)
        return LineRead::end;
    record.clear();
    if (fields->length == 0)
        return LineRead::empty;
    ColumnPlan(settings, record).take(*fields);
    normalize_amount(record.gross);
    normalize_amount(record.fee);
    normalize_amount(record.balance);
    return LineRead::record;
}

} // namespace kavrel
