/*
 * Runs whole conversions of a CSV export and checks the result, the reported error and what is
 * left on disk. The file tests work in a TempDir and compare the names in it afterwards, so a
 * stray temporary file fails them. The convert_export tests pass the export as text or as a source
 * that breaks, and collect the output in memory. The tests with a file size limit run their
 * conversion in a child process and get back only a string, so they fold the outcome into text and
 * compare that.
 */
#include "convert/export_conversion.h"
#include "export_rows.h"
#include "file_limits.h"
#include "io/atomic_file.h"
#include "lang/io_messages.h"
#include "language_numbers.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace kavrel;
using kavrel::testing::data_file;
using kavrel::testing::example_settings;
using kavrel::testing::names_in;
using kavrel::testing::read_file;
using kavrel::testing::TempDir;
#ifndef _WIN32
using kavrel::testing::with_file_size_limit;
#endif

namespace {

// Converts with the columns the header is recognised by; nullopt-like failure as an IoError.
Expected<ConversionResult> convert_file(const std::string& input, const std::string& output,
    const ConversionSettings& settings, const MessageTexts& texts)
{
    const ConversionOutcome outcome
        = convert_export_file(input, output, settings, texts, ColumnChoice {});
    if (outcome.error)
        return *outcome.error;
    // An outcome can lack an error and still not be written, so this is checked apart. EXPECT is
    // needed here because the fatal ASSERT macros return without a value and only work in
    // functions returning void.
    EXPECT_TRUE(outcome.written);
    return outcome.result;
}

} // namespace

TEST(convert_file, writes_each_date_order_and_leaves_no_temporary_file)
{
    const TempDir folder;
    const std::string input = folder.write("export.csv", data_file("worked_example.csv"));
    const struct {
        std::int32_t date_order;
        const char* expected;
    } cases[] = {
        { 0, "worked_example_ascending.txt" }, { 1, "worked_example_descending.txt" },
        { -1, "worked_example_descending.txt" }, // no order chosen: the conversion's own order
    };
    // The passes share one folder, so from the second pass on export.txt already exists and the
    // conversion has to replace it. A leftover of the earlier order would show as a difference in
    // the text.
    for (const auto& c : cases) {
        ConversionSettings settings = example_settings();
        settings.date_order = c.date_order;
        const auto converted
            = convert_file(input, folder.file("export.txt"), settings, kavrel::testing::english());
        ASSERT_TRUE(converted) << c.date_order;
        EXPECT_TRUE(converted->records_found) << c.date_order;
        EXPECT_EQ(read_file(folder.file("export.txt")), data_file(c.expected)) << c.date_order;
        // The list must match exactly: a temporary file that was not renamed or removed would be a
        // third name.
        EXPECT_EQ(names_in(folder), (std::vector<std::string> { "export.csv", "export.txt" }));
    }
}

TEST(convert_file, refuses_to_overwrite_its_input)
{
    const TempDir folder;
    const std::string csv = data_file("worked_example.csv");
    const std::string input = folder.write("export.txt", csv);
    const auto result = convert_file(input, input, example_settings(), kavrel::testing::english());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, IoError::Kind::same_file);
    // The bytes are compared because a refusal that came after opening the output would already
    // have emptied the input.
    EXPECT_EQ(read_file(input), csv);
    // The same file under another name.
    const auto other = convert_file(input, folder.path().string() + "/./export.txt",
        example_settings(), kavrel::testing::english());
    // The path with "/./" differs from the input as text but leads to the same file, so comparing
    // the two strings is not enough to pass this.
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().kind, IoError::Kind::same_file);
    EXPECT_EQ(names_in(folder), std::vector<std::string> { "export.txt" });
}

TEST(convert_file, failures_name_the_file_and_leave_nothing_behind)
{
    const TempDir folder;
    const std::string input = folder.write("export.csv", data_file("worked_example.csv"));
    struct Case {
        const char* what;
        std::string input;
        std::string output;
        IoError::Kind kind;
    };
    // A folder that bears the name of an output, for the last case: the name exists but no file
    // can take its place. The checks after the loop make sure the folder is still there.
    std::filesystem::create_directory(folder.file("out.txt"));
    const Case cases[] = {
        { "missing input", folder.file("none.csv"), folder.file("none.txt"),
            IoError::Kind::open_input },
        { "folder as input", folder.path().string(), folder.file("x.txt"),
            IoError::Kind::open_input },
        { "missing output folder", input, folder.file("no/such/folder.txt"),
            IoError::Kind::create_output },
        { "folder as output", input, folder.file("out.txt"), IoError::Kind::create_output },
    };
    for (const auto& c : cases) {
        const auto result
            = convert_file(c.input, c.output, example_settings(), kavrel::testing::english());
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error().kind, c.kind) << c.what;
        // The path is taken from the error itself, since it is the input in some cases and the
        // output in others.
        EXPECT_NE(describe(result.error()).find(result.error().path), std::string::npos) << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("out.txt")));
    // Neither none.txt nor x.txt may have appeared, although both were named as outputs.
    EXPECT_EQ(names_in(folder), (std::vector<std::string> { "export.csv", "out.txt" }));
}

#ifndef _WIN32
TEST(convert_file, an_output_past_the_size_limit_is_reported_with_its_reason)
{
    const TempDir folder;
    const std::string input = folder.write("export.csv", data_file("worked_example.csv"));
    // The output exists beforehand with known text, so the test can tell a failed conversion that
    // keeps the old file from one that truncates it.
    const std::string output = folder.write("export.txt", "earlier\r\n");
    // Below the size of the statements, above that of the input, which is only read.
    const std::string said = with_file_size_limit(200, [&] {
        // Calls convert_export_file directly, as convert_file drops the written flag when there is
        // an error. The flag becomes the suffix " (written)", so the exact comparison below also
        // proves that nothing was reported as written.
        const ConversionOutcome outcome = convert_export_file(
            input, output, example_settings(), kavrel::testing::english(), ColumnChoice {});
        if (!outcome.error)
            return std::string("converted");
        return describe(*outcome.error) + (outcome.written ? " (written)" : "");
    });
    EXPECT_EQ(said, "Unable to write file \"" + output + "\": " + error_text(EFBIG));
    EXPECT_EQ(read_file(output), "earlier\r\n");
    EXPECT_EQ(names_in(folder), (std::vector<std::string> { "export.csv", "export.txt" }));
}

// A statement too large to wait in memory goes to a temporary file: when that file cannot grow,
// the conversion says why instead of writing a statement without its entries.
TEST(convert_export, a_spill_file_past_the_size_limit_is_reported_with_its_reason)
{
    // The long name supplies the bulk: 60000 rows of 120 characters are 7.2 million bytes in names
    // alone, well past the limit of 1 << 20 (1048576) bytes set below.
    const std::string name(120, 'n');
    std::string csv = kavrel::testing::export_header + "\r\n";
    constexpr int rows = 60000; // some 10 MiB of entries in one statement
    // Counts down because the newest row comes first. Each payment is 1,00, so the balances
    // 60000,00, 59999,00 and so on to 1,00 agree with the amounts, and the row number also serves
    // as a distinct transaction number.
    for (int row = rows; row > 0; --row)
        csv += kavrel::testing::payment("15-03-2023", name, "EUR", "1,00", "0,00",
                   std::to_string(row), std::to_string(row) + ",00")
            + "\r\n";
    const TempDir temporaries;
    const std::string said = with_file_size_limit(1 << 20, [&] {
        // In the child only: TMPDIR chooses where the temporary file goes.
        setenv("TMPDIR", temporaries.path().c_str(), 1);
        // Output in memory is not subject to the file size limit, which leaves the temporary file
        // as the one that hits it.
        StringSink output;
        const ConversionOutcome outcome = convert_export(text_opener(csv), output,
            example_settings(), kavrel::testing::english(), ColumnChoice {});
        if (!outcome.error)
            return "converted, " + std::to_string(outcome.result.records_taken) + " records";
        return describe(*outcome.error);
    });
    // The folder named is the temporary files', not the output's, which may have room.
    EXPECT_EQ(said,
        "Unable to write a temporary file in the folder \"" + temporaries.path().string()
            + "\": " + error_text(EFBIG));
    // The temporary file must be gone after the failure as well.
    EXPECT_EQ(names_in(temporaries), std::vector<std::string> {});
}
#endif

namespace {

// Hands out its text, then fails with the errno it was given, as a drive pulled out can.
class FailingSource final : public ByteSource {
public:
    FailingSource(std::string text, int error_number)
        : text_(std::move(text))
        , failure_(error_number)
    {
    }
    // Copies at most size bytes and moves on, so a text of 10 bytes read 4 at a time gives 4, 4, 2
    // and then 0. A return of 0 stands for the end and for a failure alike; the caller has to ask
    // error_number() to tell them apart.
    std::size_t read(char* destination, std::size_t size) override
    {
        if (position_ == text_.size()) {
            // Set only on the read after the last byte. Until then error_number() is 0, so the
            // whole text arrives before the failure does.
            error_number_ = failure_;
            return 0;
        }
        const std::size_t count = std::min(size, text_.size() - position_);
        std::copy_n(text_.data() + position_, count, destination);
        position_ += count;
        return count;
    }
    int error_number() const override { return error_number_; }

private:
    std::string text_;
    // Bytes handed out so far; it never passes text_.size(), which keeps the subtraction in read()
    // from wrapping.
    std::size_t position_ = 0;
    int failure_;
    // What callers see: 0 until the failure happens, then the value kept in failure_.
    int error_number_ = 0;
};

} // namespace

TEST(convert_export, a_failed_read_is_reported_with_the_system_reason)
{
    const std::string csv = data_file("worked_example.csv");
    // Builds a new source on each call, so a second opening would start from the first byte and
    // fail at the same place. It holds csv by reference, which must outlive it.
    const SourceOpener failing = [&csv]() -> Expected<std::unique_ptr<ByteSource>> {
        return std::unique_ptr<ByteSource>(std::make_unique<FailingSource>(csv, ENXIO));
    };
    StringSink output;
    const ConversionOutcome outcome = convert_export(
        failing, output, example_settings(), kavrel::testing::english(), ColumnChoice {});
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, IoError::Kind::read);
    EXPECT_EQ(outcome.error->error_number, ENXIO);
    EXPECT_FALSE(outcome.written);
    // The source has no file name, so the test fills in a path on a copy before asking for the
    // message.
    IoError named = *outcome.error;
    named.path = "export.csv";
    EXPECT_EQ(describe(named), "Unable to read file \"export.csv\": " + error_text(ENXIO));
    // The number, not the system's wording, finds the translation.
    named.reason = "whatever the desktop's language says";
    // Because the reason was just overwritten, a Dutch message that still gives the cause can only
    // have taken it from error_number.
    EXPECT_EQ(describe(named, as_language(2)),
        "Kan het bestand \"export.csv\" niet lezen: Het apparaat of adres bestaat niet");
}
