// Fuzz entry point for the conversion: the first byte chooses the settings, the second how the
// file is read, the rest is the CSV file. Whatever the bytes, the conversion must write a
// well-formed MT940 file or nothing, the same file however the reads split the input and however
// its rows are split into parts prepared side by side, and the ascending rewrite must only move
// its lines, undoing itself when applied twice.
#include "convert/export_conversion.h"
#include "fuzz_check.h"
#include "fuzz_source.h"
#include "io/byte_stream.h"
#include "lang/messages.h"
#include "reference/ascending.h"
#include "settings/conversion_settings.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using namespace kavrel;

// The first byte: bit 0 daily; bits 1-2: format structured, unstructured, none chosen, or an
// unknown value; bit 3: the configured columns 1 to 10 instead of the recognised ones; bits 4-6:
// language; bit 7: an empty currency code, which matches records whose currency field is missing.
// The second byte: bit 0 asks for the newest date first; bit 1 makes reading fail halfway
// through the file; bits 2-7, when not 0, are a quarter of the largest piece a read gives (see
// FuzzSource).
ConversionSettings settings_for(std::uint8_t choice, std::uint8_t reading)
{
    ConversionSettings settings;
    reset_to_defaults(settings);
    settings.statement_period = choice & 1;
    constexpr std::int32_t formats[] = { format_structured, format_unstructured, -1, 7 };
    settings.mt940_format = formats[(choice >> 1) & 3];
    settings.account_number = normalize_account_number("NL91ABNA0417164300", settings.mt940_format);
    if (choice & 8) {
        const auto fields = column_fields(settings);
        for (std::size_t i = 0; i < fields.size(); ++i)
            *fields[i] = static_cast<std::int32_t>(i + 1);
    }
    settings.language_index = static_cast<Language>((choice >> 4) % language_count + 1);
    if (choice & 128)
        settings.currency_code.clear();
    settings.date_order = reading & 1;
    return settings;
}

std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        FUZZ_CHECK(end != std::string_view::npos); // the last line ends with CR LF too
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    return lines;
}

// The rewrite reads a file: one in memory, kept for the whole run, spares a file system
// round trip per input.
class ScratchFile {
public:
    ScratchFile()
        : descriptor_(memfd_create("kavrel-fuzz", MFD_CLOEXEC))
    {
        FUZZ_CHECK(descriptor_ >= 0);
    }
    ~ScratchFile() { close(descriptor_); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    std::string ascending(std::string_view mt940) const
    {
        FUZZ_CHECK(ftruncate(descriptor_, 0) == 0);
        for (std::size_t written = 0; written < mt940.size();) {
            const ssize_t count = pwrite(descriptor_, mt940.data() + written,
                mt940.size() - written, static_cast<off_t>(written));
            FUZZ_CHECK(count > 0);
            written += static_cast<std::size_t>(count);
        }
        StringSink sink;
        const Status status = Ascending(descriptor_, sink);
        FUZZ_CHECK(status.has_value());
        return sink.text;
    }

private:
    int descriptor_;
};

const MessageTexts& texts_of(Language language_index)
{
    static const auto all = [] {
        std::array<MessageTexts, language_count> texts;
        for (std::int32_t i = 0; i < language_count; ++i)
            texts[static_cast<std::size_t>(i)]
                = message_texts(static_cast<Language>(i + 1), "https://www.example.org");
        return texts;
    }();
    return all[static_cast<std::size_t>(language_number(language_index) - 1)];
}

SourceOpener opener(std::string_view csv, std::size_t largest_piece, std::size_t failure)
{
    return [=]() -> Expected<std::unique_ptr<ByteSource>> {
        return std::unique_ptr<ByteSource>(
            std::make_unique<FuzzSource>(csv, largest_piece, failure));
    };
}

bool same_counts(const ExportReading& a, const ExportReading& b)
{
    const auto currencies = [](const ExportReading& reading) {
        std::vector<std::tuple<std::string, std::uint64_t>> list;
        for (const CurrencyCount& currency : reading.currencies)
            list.emplace_back(currency.code, currency.rows);
        return list;
    };
    return a.rows == b.rows && a.booked == b.booked
        && a.skipped.other_currency == b.skipped.other_currency && a.skipped.memo == b.skipped.memo
        && a.skipped.cart_item == b.skipped.cart_item && currencies(a) == currencies(b);
}

// What a front end shows of an outcome, besides the file.
bool same_report(const ConversionOutcome& a, const ConversionOutcome& b)
{
    const auto problem = [](const ConversionOutcome& outcome) {
        return outcome.problem ? std::make_tuple(true, outcome.problem->kind, outcome.problem->line,
                   outcome.problem->title, outcome.problem->text)
                               : std::make_tuple(false, InputProblem::Kind::date,
                                   std::uint64_t { 0 }, std::string(), std::string());
    };
    return a.written == b.written && a.error.has_value() == b.error.has_value()
        && a.misfits == b.misfits && a.pre_test_passed == b.pre_test_passed
        && problem(a) == problem(b) && a.result.records_taken == b.result.records_taken
        && a.result.statements == b.result.statements && a.balance.count == b.balance.count
        && a.balance.first_lines == b.balance.first_lines
        && a.unchecked.no_balance_column == b.unchecked.no_balance_column
        && a.unchecked.empty == b.unchecked.empty
        && a.unchecked.first_empty_lines == b.unchecked.first_empty_lines
        && same_counts(a.reading, b.reading);
}

// Under libFuzzer, the checks that cost a conversion or a rewrite each (they allocate the
// writers' large buffers) run for one input in sample_every, chosen by the input's bytes so that a
// finding reproduces from its file; the replays check every input.
constexpr std::uint64_t sample_every = 4;
bool sampling = false;

bool sampled(const std::uint8_t* data, std::size_t size)
{
    if (!sampling)
        return true;
    std::uint64_t hash = 14695981039346656037ULL; // FNV-1a
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211ULL;
    return hash % sample_every == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sampling = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const ConversionSettings settings = settings_for(data[0], data[1]);
    const MessageTexts& texts = texts_of(settings.language_index);
    const std::string_view csv(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t largest_piece = (data[1] >> 2) * std::size_t { 4 };

    ColumnChoice choice;
    choice.recognise = (data[0] & 8) == 0;
    StringSink output;
    // Parts from 1 to 64 bytes, so that even short inputs are split at many places.
    const std::size_t part_bytes = 1 + (size * 31 + data[size - 1]) % 64;
    if (data[1] & 2) {
        // A read error leaves nothing written, whichever pass meets it.
        for (const std::size_t parts : { std::size_t { 0 }, part_bytes }) {
            const ConversionOutcome failed = convert_export(
                opener(csv, largest_piece, csv.size() / 2), output, settings, texts, choice, parts);
            FUZZ_CHECK(!failed.written);
            FUZZ_CHECK(!failed.error || failed.error->kind == IoError::Kind::read);
        }
        return 0;
    }
    const ConversionOutcome outcome = convert_export(
        opener(csv, largest_piece, FuzzSource::no_failure), output, settings, texts, choice);
    FUZZ_CHECK(!outcome.error);
    const bool sample = sampled(data, size);
    if (sample) {
        // The same input gives the same file and report, read in other pieces too.
        StringSink again;
        const ConversionOutcome repeated
            = convert_export(opener(csv, largest_piece > 0 ? 0 : 256, FuzzSource::no_failure),
                again, settings, texts, choice);
        FUZZ_CHECK(same_report(outcome, repeated) && again.text == output.text);
        for (const std::size_t parts : { std::size_t { 0 }, part_bytes }) {
            StringSink split;
            const ConversionOutcome in_parts
                = convert_export(opener(csv, largest_piece, FuzzSource::no_failure), split,
                    settings, texts, choice, parts);
            FUZZ_CHECK(same_report(outcome, in_parts) && split.text == output.text);
        }
    }
    if (!outcome.written)
        return 0; // the front ends then replace nothing
    const ConversionResult* result = &outcome.result;
    const std::string& mt940 = output.text;

    // No text from the file may break a line: CR and LF only ever come as a line end.
    for (std::size_t i = 0; i < mt940.size(); ++i) {
        if (mt940[i] == '\r')
            FUZZ_CHECK(i + 1 < mt940.size() && mt940[i + 1] == '\n');
        if (mt940[i] == '\n')
            FUZZ_CHECK(i > 0 && mt940[i - 1] == '\r');
    }
    const auto lines = lines_of(mt940);
    FUZZ_CHECK(!lines.empty() && lines.front() == ":940:");
    if (!result->records_found) {
        FUZZ_CHECK(lines.size() == 1 && result->statements == 0);
        return 0;
    }
    // Two lines for the file, seven for each statement, two for each record.
    FUZZ_CHECK(lines.size() == 2 + 7 * result->statements + 2 * result->records_taken);
    FUZZ_CHECK(lines.back() == "-XXX");
    const auto statement_count = static_cast<std::uint64_t>(std::count_if(lines.begin(),
        lines.end(), [](std::string_view line) { return line.starts_with(":20:"); }));
    FUZZ_CHECK(statement_count == result->statements);
    if (!sample)
        return 0;

    static const ScratchFile scratch;
    const std::string rewritten = scratch.ascending(mt940);
    auto moved = lines_of(rewritten);
    auto original = lines;
    std::sort(moved.begin(), moved.end());
    std::sort(original.begin(), original.end());
    FUZZ_CHECK(moved == original);
    FUZZ_CHECK(scratch.ascending(rewritten) == mt940);
    return 0;
}
