// Fuzz entry point for the conversion: the first byte chooses the settings, the rest is the CSV
// file. Whatever the bytes, the conversion must write a well-formed MT940 file, and the ascending
// rewrite must only move its lines, undoing itself when applied twice.
#include "fuzz_check.h"
#include "io/byte_stream.h"
#include "lang/messages.h"
#include "mt940/ascending.h"
#include "mt940/export_conversion.h"
#include "settings/conversion_settings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace kavrel;

// Bit 0: daily; bits 1-2: format structured, unstructured, none chosen, or an unknown value;
// bit 3: the configured columns 1 to 10 instead of the recognised ones; bits 4-6: language; bit 7:
// an empty currency code, which matches records whose currency field is missing.
ConversionSettings settings_for(std::uint8_t choice)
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
    settings.language_index = (choice >> 4) % language_count + 1;
    if (choice & 128)
        settings.currency_code.clear();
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

// One scratch file for the rewrite, removed when the process ends.
class ScratchFile {
public:
    ScratchFile()
    {
        char name[] = "/tmp/kavrel-fuzz-XXXXXX";
        const int descriptor = mkstemp(name);
        FUZZ_CHECK(descriptor >= 0);
        close(descriptor);
        path = name;
    }
    ~ScratchFile() { std::remove(path.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    void write(std::string_view bytes) const
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        FUZZ_CHECK(file.good());
    }
    std::string path;
};

std::string ascending(const ScratchFile& scratch, std::string_view mt940)
{
    scratch.write(mt940);
    StringSink sink;
    const Status status = Ascending(scratch.path, sink);
    FUZZ_CHECK(status.has_value());
    return sink.text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const ConversionSettings settings = settings_for(data[0]);
    const MessageTexts texts = message_texts(settings.language_index, "https://www.example.org");
    const std::string csv(reinterpret_cast<const char*>(data) + 1, size - 1);

    ColumnChoice choice;
    choice.recognise = (data[0] & 8) == 0;
    StringSink output;
    const ConversionOutcome outcome
        = convert_export(text_opener(csv), output, settings, texts, choice);
    FUZZ_CHECK(!outcome.error);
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

    // The same input gives the same file.
    StringSink again;
    FUZZ_CHECK(convert_export(text_opener(csv), again, settings, texts, choice).written
        && again.text == mt940);

    static const ScratchFile scratch;
    const std::string rewritten = ascending(scratch, mt940);
    auto moved = lines_of(rewritten);
    auto original = lines;
    std::sort(moved.begin(), moved.end());
    std::sort(original.begin(), original.end());
    FUZZ_CHECK(moved == original);
    FUZZ_CHECK(ascending(scratch, rewritten) == mt940);
    return 0;
}
