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
    const std::size_t kept = size_ - position_;
    // Read at least as much as is kept, so a record longer than a chunk is parsed again only
    // a logarithmic number of times.
    const std::size_t wanted = std::max(chunk, kept);
    if (kept + wanted > capacity_) {
        const std::size_t capacity = std::max(kept + wanted, 2 * capacity_);
        auto larger = std::make_unique_for_overwrite<char[]>(capacity);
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

std::optional<std::string_view> RecordReader::next_raw()
{
    return next_record([](std::size_t, const detail::RawField&) { });
}

std::vector<std::string> split_fields(std::string_view record)
{
    std::vector<std::string> fields;
    std::string scratch;
    for_each_field(record, scratch, [&](std::size_t, std::string_view field) { fields.emplace_back(field); });
    return fields;
}

namespace {

    // The record fields wanted from a record, by column, in the order the columns come.
    class ColumnPlan {
    public:
        ColumnPlan(const ConversionSettings& settings, CsvRecord& record)
        {
            std::string* const fields[] = { &record.date, &record.name, &record.currency, &record.gross, &record.fee,
                &record.invoice, &record.balance, &record.address, &record.reference, &record.type };
            const auto columns = column_values(settings);
            for (std::size_t i = 0; i < columns.size(); ++i)
                targets_[i] = { columns[i], fields[i] };
            // Insertion sort: ten entries, built once per record, so no allocation.
            for (std::size_t i = 1; i < targets_.size(); ++i)
                for (std::size_t j = i; j > 0 && targets_[j - 1].column > targets_[j].column; --j)
                    std::swap(targets_[j - 1], targets_[j]);
        }

        // Takes field k of the record; fields come in order, starting again at 1 when a record
        // is parsed anew.
        void take(std::size_t k, const detail::RawField& field)
        {
            if (k == 1)
                next_ = 0;
            const auto column = static_cast<std::int64_t>(k);
            while (next_ < targets_.size() && targets_[next_].column < column)
                ++next_;
            for (; next_ < targets_.size() && targets_[next_].column == column; ++next_) {
                if (field.plain)
                    targets_[next_].field->assign(field.plain_text);
                else
                    detail::decode_field(field.raw, *targets_[next_].field);
            }
        }

    private:
        struct Target {
            std::int64_t column;
            std::string* field;
        };
        std::array<Target, 10> targets_ {};
        std::size_t next_ = 0;
    };

} // namespace

void fill_record(std::string_view raw_record, const ConversionSettings& settings, CsvRecord& record)
{
    record.clear();
    ColumnPlan plan(settings, record);
    std::size_t end_of_record = 0;
    detail::parse_record(raw_record.data(), raw_record.size(), true, end_of_record,
        [&](std::size_t k, const detail::RawField& field) { plan.take(k, field); });
}

LineRead Paypal_line(RecordReader& reader, const ConversionSettings& settings, CsvRecord& record)
{
    record.clear();
    ColumnPlan plan(settings, record);
    const auto raw = reader.next_record([&](std::size_t k, const detail::RawField& field) { plan.take(k, field); });
    if (!raw)
        return LineRead::end;
    if (raw->empty()) {
        record.clear();
        return LineRead::empty;
    }
    normalize_amount(record.gross);
    normalize_amount(record.fee);
    normalize_amount(record.balance);
    return LineRead::record;
}

} // namespace kavrel
