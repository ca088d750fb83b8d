/*
 * Conversions run here on real files in a temporary folder, and the tests check the result, the
 * reported error and what is left in the folder. AtomicFile writes to a temporary file that
 * replaces its target at commit, so names_in is used after success and failure alike to show that
 * no such file remains. Full disks are imitated by a child process with a file size limit, and
 * failing drives by a ByteSource that ends in an error. The error texts are compared with what
 * describe and error_text give for the same errno.
 */
#include "export_rows.h"
#include "io/atomic_file.h"
#include "lang/io_messages.h"
#include "mt940/export_conversion.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace kavrel;
using kavrel::testing::data_file;
using kavrel::testing::example_settings;
using kavrel::testing::read_file;
using kavrel::testing::TempDir;

namespace {

// Lists files and subfolders by bare name, without going into the subfolders. Sorted, because
// directory_iterator gives no fixed order and the callers compare whole lists.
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
    // Success means here that a file was written: an outcome with neither an error nor a file
    // fails the test.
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
    // All cases write to the same export.txt, so from the second on the conversion also has to
    // replace an existing file.
    for (const auto& c : cases) {
        ConversionSettings settings = example_settings();
        settings.date_order = c.date_order;
        const auto converted
            = convert_file(input, folder.file("export.txt"), settings, kavrel::testing::english());
        // ASSERT, because converted is dereferenced right after.
        ASSERT_TRUE(converted) << c.date_order;
        EXPECT_TRUE(converted->records_found) << c.date_order;
        EXPECT_EQ(read_file(folder.file("export.txt")), data_file(c.expected)) << c.date_order;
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
    EXPECT_EQ(read_file(input), csv);
    // The same file under another name.
    const auto other = convert_file(input, folder.path().string() + "/./export.txt",
        example_settings(), kavrel::testing::english());
    // The two paths differ as text by the "/./", so comparing the strings wouldn't reveal that
    // they lead to one file.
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
    // A folder with the name of an output file. It must exist before the cases run, and the checks
    // at the end expect it to be still there.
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
        // The message has to contain the path that the error carries, whether that is the input or
        // the output.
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
        // The inner block ends the life of file before the folder is looked at, as the temporary
        // file is removed when an uncommitted AtomicFile is destroyed.
        auto file = AtomicFile::create(target);
        ASSERT_TRUE(file);
        file->write("half of a new statement");
        // What was written can be read back before commit, but under the temporary name only.
        EXPECT_EQ(read_file(file->temporary_path()), "half of a new statement");
    } // abandoned, as when a conversion fails half-way
    EXPECT_EQ(read_file(target), "earlier\r\n");
    EXPECT_EQ(names_in(folder), std::vector<std::string> { "statement.txt" });
}

TEST(atomic_file, a_moved_file_still_commits_once_and_cleans_up_once)
{
    const TempDir folder;
    const std::string target = folder.file("statement.txt");
    auto created = AtomicFile::create(target);
    ASSERT_TRUE(created);
    // The Expected still holds an AtomicFile after this, a moved-from one, which is destroyed at
    // the end of the test and must not remove the file that now belongs to another object.
    AtomicFile file = std::move(*created);
    EXPECT_TRUE(created->temporary_path().empty()); // the moved-from file owns nothing
    file.write("new\r\n");
    AtomicFile moved_again = std::move(file);
    ASSERT_TRUE(moved_again.commit());
    EXPECT_EQ(read_file(target), "new\r\n");

    auto abandoned = AtomicFile::create(target);
    ASSERT_TRUE(abandoned);
    abandoned->write("never committed");
    // Assigns over an object that has already committed. It takes over the new temporary file, and
    // the committed target must stay untouched.
    moved_again = std::move(*abandoned);
    EXPECT_EQ(names_in(folder).size(), 2u); // the target and the new temporary file
    // The inner AtomicFile takes the file from moved_again, and the assignment hands it back. When
    // that temporary object is then destroyed it owns nothing, so the file must still be in the
    // folder.
    moved_again = AtomicFile(std::move(moved_again)); // self-replacement keeps the file
    EXPECT_EQ(names_in(folder).size(), 2u);
    {
        // The last owner goes at the end of this block without a commit, which removes the second
        // temporary file and leaves the target with the text committed earlier.
        const AtomicFile last = std::move(moved_again);
    }
    EXPECT_EQ(read_file(target), "new\r\n");
    EXPECT_EQ(names_in(folder), std::vector<std::string> { "statement.txt" });
}

#ifndef _WIN32
// Windows keeps no mode bits: there fs::permissions sets or clears read-only alone.
TEST(atomic_file, a_replaced_file_keeps_its_permissions)
{
    namespace fs = std::filesystem;
    const TempDir folder;
    const std::string target = folder.write("statement.txt", "earlier\r\n");
    // Read and write for the owner, read for the group, nothing for others: 640. With the common
    // umask 022 a new file would get 644, so the check can tell a mode carried over from a default
    // one.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The other tests leave the durability at its default; this one takes the commit through the
    // rebuildable setting.
    auto file = AtomicFile::create(target, AtomicFile::Durability::rebuildable);
    ASSERT_TRUE(file);
    file->write("new\r\n");
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(read_file(target), "new\r\n");
    EXPECT_EQ(fs::status(target).permissions(),
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(names_in(folder), std::vector<std::string> { "statement.txt" });
}

namespace {

// Runs body in a child process whose files may not grow past limit bytes, with SIGXFSZ ignored
// so that a write past it fails with EFBIG, as on a full disk, instead of ending the process.
// What body returns comes back through a pipe; the limit never reaches the test process.
std::string with_file_size_limit(rlim_t limit, const std::function<std::string()>& body)
{
    int ends[2];
    if (pipe(ends) != 0)
        return "no pipe";
    // The child works on a copy of the memory. Whatever body changes in captured variables, or
    // reports through gtest macros, stays in the child, so body must put all it has to say into
    // the string it returns.
    const pid_t child = fork();
    if (child == 0) {
        ::close(ends[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limits { limit, limit };
        // Lowers the hard limit along with the soft one. An ordinary process can't raise a hard
        // limit again, one more reason to do this in a child.
        std::string result = setrlimit(RLIMIT_FSIZE, &limits) == 0 ? body() : "no limit";
        const char* at = result.data();
        // A write to a pipe may take only part of the text, so the loop goes on from where the
        // last one stopped.
        for (std::size_t left = result.size(); left > 0;) {
            const ssize_t count = ::write(ends[1], at, left);
            if (count <= 0)
                break;
            at += count;
            left -= static_cast<std::size_t>(count);
        }
        // Ends the child at once. Returning would carry on with the tests in a second process, and
        // a plain exit could print the runner's buffered output twice.
        _exit(0);
    }
    ::close(ends[1]);
    // The parent has closed its own writing end by now. Otherwise read would never see the end of
    // the pipe, and the loop below would wait forever.
    std::string result;
    char piece[512];
    for (ssize_t count; (count = ::read(ends[0], piece, sizeof piece)) > 0;)
        result.append(piece, static_cast<std::size_t>(count));
    ::close(ends[0]);
    int status = 0;
    // Waits only after reading everything: a child whose text fills the pipe blocks until someone
    // reads it, and waiting first would then hang both processes.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return result;
}

} // namespace

TEST(atomic_file, a_write_past_the_size_limit_fails_the_commit_with_its_reason)
{
    const TempDir folder;
    const std::string target = folder.write("statement.txt", "earlier\r\n");
    const std::string said = with_file_size_limit(4096, [&] {
        auto file = AtomicFile::create(target);
        if (!file)
            return describe(file.error());
        // 10000 bytes against a limit of 4096. Nothing is checked at this point, since the failure
        // is kept and comes out of commit.
        file->write(std::string(10000, 'x'));
        const Status committed = file->commit();
        return committed ? std::string("committed") : describe(committed.error());
    });
    EXPECT_EQ(said, "Unable to write file \"" + target + "\": " + error_text(EFBIG));
    EXPECT_EQ(read_file(target), "earlier\r\n");
    // The child cleans up as well: file is destroyed when body returns, before _exit.
    EXPECT_EQ(names_in(folder), std::vector<std::string> { "statement.txt" });
}

TEST(convert_file, an_output_past_the_size_limit_is_reported_with_its_reason)
{
    const TempDir folder;
    const std::string input = folder.write("export.csv", data_file("worked_example.csv"));
    const std::string output = folder.write("export.txt", "earlier\r\n");
    // Below the size of the statements, above that of the input, which is only read.
    const std::string said = with_file_size_limit(200, [&] {
        const ConversionOutcome outcome = convert_export_file(
            input, output, example_settings(), kavrel::testing::english(), ColumnChoice {});
        if (!outcome.error)
            return std::string("converted");
        // Adding " (written)" lets the one comparison below also prove that written was false.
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
    const std::string name(120, 'n');
    std::string csv = kavrel::testing::export_header + "\r\n";
    constexpr int rows = 60000; // some 10 MiB of entries in one statement
    // Newest first, with balances that fit the amounts: each row is 1,00 and its balance equals
    // its number, so the balance falls by 1,00 from row to row.
    for (int row = rows; row > 0; --row)
        csv += kavrel::testing::payment("15-03-2023", name, "EUR", "1,00", "0,00",
                   std::to_string(row), std::to_string(row) + ",00")
            + "\r\n";
    const TempDir temporaries;
    // One MiB, far below the entries of the statement. Input and output are both in memory, so the
    // temporary file is the only one that can reach the limit.
    const std::string said = with_file_size_limit(1 << 20, [&] {
        // In the child only: TMPDIR chooses where the temporary file goes.
        setenv("TMPDIR", temporaries.path().c_str(), 1);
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
    // The folder was made in the parent, so it can be inspected after the child has gone; the
    // failed temporary file must not be left in it.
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
    // Returns 0 both at the end of the text and on failure, so the reader has to ask
    // error_number() which it was. With "abcde" and a size of 2 the calls give 2, 2 and 1 bytes,
    // then 0 with the error set.
    std::size_t read(char* destination, std::size_t size) override
    {
        if (position_ == text_.size()) {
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
    std::size_t position_ = 0;
    // The error to report later. error_number_ stays 0 until the text has run out, so the source
    // looks healthy while it still has data.
    int failure_;
    int error_number_ = 0;
};

} // namespace

TEST(convert_export, a_failed_read_is_reported_with_the_system_reason)
{
    const std::string csv = data_file("worked_example.csv");
    // Each call makes a new source with its own copy of the text, starting at the beginning, so
    // the input can be opened more than once.
    const SourceOpener failing = [&csv]() -> Expected<std::unique_ptr<ByteSource>> {
        return std::unique_ptr<ByteSource>(std::make_unique<FailingSource>(csv, ENXIO));
    };
    StringSink output;
    const ConversionOutcome outcome = convert_export(
        failing, output, example_settings(), kavrel::testing::english(), ColumnChoice {});
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, IoError::Kind::read);
    EXPECT_EQ(outcome.error->error_number, ENXIO);
    // All the records had been handed out before the failure, and still the result must not count
    // as written.
    EXPECT_FALSE(outcome.written);
    // convert_export gets an opener and no file name, so the test fills in the path on a copy
    // before asking for the message.
    IoError named = *outcome.error;
    named.path = "export.csv";
    EXPECT_EQ(describe(named), "Unable to read file \"export.csv\": " + error_text(ENXIO));
    // The number, not the system's wording, finds the translation.
    named.reason = "whatever the desktop's language says";
    EXPECT_EQ(describe(named, 2),
        "Kan het bestand \"export.csv\" niet lezen: Het apparaat of adres bestaat niet");
}
