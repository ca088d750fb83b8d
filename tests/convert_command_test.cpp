#include "export_rows.h"
#include "io/atomic_file.h"
#include "mt940/convert_command.h"
#include "mt940/export_conversion.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kavrel;
using kavrel::testing::data_file;
using kavrel::testing::example_settings;
using kavrel::testing::read_file;
using kavrel::testing::TempDir;

namespace {

std::vector<std::string> names_in(const TempDir& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Converts with the columns the header is recognised by; nullopt-like failure as an IoError.
Expected<ConversionResult> convert_file(const std::string& input, const std::string& output,
    const ConversionSettings& settings, const MessageTexts& texts)
{
    const ConversionOutcome outcome
        = convert_export_file(input, output, settings, texts, ColumnChoice {});
    if (outcome.error)
        return *outcome.error;
    EXPECT_TRUE(outcome.written);
    return outcome.result;
}

} // namespace

TEST(convert_file, writes_both_orders_and_leaves_no_temporary_file)
{
    const TempDir folder;
    const std::string input = folder.write("export.csv", data_file("worked_example.csv"));
    ConversionSettings settings = example_settings();
    const auto ascending
        = convert_file(input, folder.file("export.txt"), settings, kavrel::testing::english());
    ASSERT_TRUE(ascending);
    EXPECT_TRUE(ascending->records_found);
    EXPECT_EQ(read_file(folder.file("export.txt")), data_file("worked_example_ascending.txt"));

    settings.date_order = 1;
    ASSERT_TRUE(
        convert_file(input, folder.file("export.txt"), settings, kavrel::testing::english()));
    EXPECT_EQ(read_file(folder.file("export.txt")), data_file("worked_example_descending.txt"));
    settings.date_order = -1; // no order chosen: the conversion's own order
    ASSERT_TRUE(
        convert_file(input, folder.file("export.txt"), settings, kavrel::testing::english()));
    EXPECT_EQ(read_file(folder.file("export.txt")), data_file("worked_example_descending.txt"));
    EXPECT_EQ(names_in(folder), (std::vector<std::string> { "export.csv", "export.txt" }));
}

TEST(convert_file, refuses_to_overwrite_its_input)
{
    const TempDir folder;
    const std::string csv = data_file("worked_example.csv");
    const std::string input = folder.write("export.txt", csv);
    const auto result = convert_file(input, input, example_settings(), kavrel::testing::english());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, IoError::Kind::same_file);
    EXPECT_EQ(read_file(input), csv);
    // The same file under another name.
    const auto other = convert_file(input, folder.path().string() + "/./export.txt",
        example_settings(), kavrel::testing::english());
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
        EXPECT_NE(describe(result.error()).find(result.error().path), std::string::npos) << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("out.txt")));
    EXPECT_EQ(names_in(folder), (std::vector<std::string> { "export.csv", "out.txt" }));
}

TEST(atomic_file, an_uncommitted_file_leaves_the_target_as_it_was)
{
    const TempDir folder;
    const std::string target = folder.write("statement.txt", "earlier\r\n");
    {
        auto file = AtomicFile::create(target);
        ASSERT_TRUE(file);
        (*file)->write("half of a new statement");
        EXPECT_EQ(read_file((*file)->temporary_path()), "half of a new statement");
    } // abandoned, as when a conversion fails half-way
    EXPECT_EQ(read_file(target), "earlier\r\n");
    EXPECT_EQ(names_in(folder), std::vector<std::string> { "statement.txt" });

    namespace fs = std::filesystem;
#ifndef _WIN32
    // Windows keeps no mode bits: there fs::permissions sets or clears read-only alone.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
    auto file = AtomicFile::create(target, AtomicFile::Durability::rebuildable);
    ASSERT_TRUE(file);
    (*file)->write("new\r\n");
    ASSERT_TRUE((*file)->commit());
    EXPECT_EQ(read_file(target), "new\r\n");
#ifndef _WIN32
    // The replaced file keeps the permissions its owner gave it.
    EXPECT_EQ(fs::status(target).permissions(),
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
    EXPECT_EQ(names_in(folder), std::vector<std::string> { "statement.txt" });
}
