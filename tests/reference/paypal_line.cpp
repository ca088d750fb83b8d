/*
 * Turns the next row of a RecordReader into a CsvRecord by the column numbers in the settings, and
 * reports a record, an empty line or the end. The record is emptied before a row fills it, so
 * nothing carries over from the row before.
 */
#include "reference/paypal_line.h"

#include <array>
#include <cstdint>

namespace kavrel {

void CsvRecord::clear()
{
    for (std::string* field :
        { &date, &name, &currency, &gross, &fee, &invoice, &balance, &address, &reference, &type })
        field->clear();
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
                // Columns count from 1, so a 0 or negative number is skipped. With 4 fields,
                // column 4 is taken, while column 5 leaves its target untouched.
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
        // Entry i here pairs with entry i of targets_, so both must keep the order of
        // column_values().
        std::array<std::int32_t, 10> columns_;
        // Points into the caller's record, which must outlive the plan.
        std::array<std::string*, 10> targets_;
    };

} // namespace

LineRead Paypal_line(RecordReader& reader, const ConversionSettings& settings, CsvRecord& record)
{
    const detail::RecordFields* fields = reader.next_fields();
    if (!fields)
        return LineRead::end;
    // Comes after the end check: at the end the record keeps its old contents, while an empty line
    // leaves these fields empty.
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
