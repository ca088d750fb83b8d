#include "convert/currency_files.h"

#include "convert/file_names.h"
#include "io/byte_stream.h"
#include "paypal/export_rows.h"

namespace kavrel {

namespace {

    // A failure that every currency would meet again: of the input, its columns or a value read
    // across all rows. A date or amount that does not read belongs to one currency's rows, and a
    // file that cannot be written to one currency's output.
    bool whole_file_failure(const ConversionOutcome& outcome)
    {
        if (outcome.error)
            return outcome.error->kind != IoError::Kind::create_output
                && outcome.error->kind != IoError::Kind::write
                && outcome.error->kind != IoError::Kind::same_file;
        if (outcome.problem)
            return outcome.problem->kind != InputProblem::Kind::date
                && outcome.problem->kind != InputProblem::Kind::amount;
        return !outcome.pre_test_passed;
    }

    std::vector<CurrencyCount> currencies_of(
        const ExportReading& reading, const ConversionSettings& settings)
    {
        if (has_column(reading.columns, ExportValue::currency))
            return reading.currencies;
        // Every row is taken to be in the chosen currency, as a conversion of it would.
        if (reading.rows == 0)
            return {};
        return { CurrencyCount { settings.currency_code, reading.rows } };
    }

} // namespace

EachCurrencyOutcome convert_each_currency(const std::string& input_file_name,
    const std::string& output_file_name, const ConversionSettings& settings,
    const MessageTexts& texts, const ColumnChoice& choice)
{
    EachCurrencyOutcome each;
    if (auto probe = FileSource::open(input_file_name); !probe) {
        each.error = probe.error();
        return each;
    }
    auto reading = read_export(file_opener(input_file_name), settings, choice, true);
    if (!reading) {
        each.error = reading.error();
        if (each.error->path.empty())
            each.error->path = input_file_name;
        return each;
    }
    each.reading = *reading;
    for (const CurrencyCount& currency : currencies_of(each.reading, settings)) {
        CurrencyConversion conversion { currency.code, currency.rows, {}, {} };
        // A code that is no three capitals must not become part of a path.
        if (!currency_code_valid(currency.code)) {
            conversion.outcome.reading = each.reading;
            each.conversions.push_back(std::move(conversion));
            continue;
        }
        ConversionSettings one = settings;
        one.currency_code = currency.code;
        one.currency_index = currency_position(currency.code);
        conversion.output_file_name = currency_file_name(output_file_name, currency.code);
        conversion.outcome
            = convert_export_file(input_file_name, conversion.output_file_name, one, texts, choice);
        const bool stop = whole_file_failure(conversion.outcome);
        each.conversions.push_back(std::move(conversion));
        if (stop)
            break;
    }
    return each;
}

} // namespace kavrel
