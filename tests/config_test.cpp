/*
 * Checks with gtest how settings travel to the configuration file and back. On the way in,
 * read_config_lines gives an error, nullopt when no file is there, or the lines, and
 * settings_after_start turns lines or nullopt into ConversionSettings. On the way out,
 * config_lines makes lines of the settings, and config_text or write_config turns them into CRLF
 * text. Many tests take the lines of a first start, replace one or two and look at the settings
 * that result. The tests share only a constant string and make their own temporary folder wherever
 * they need files, so they can run in any order.
 */
#include "settings/config_file.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ranges>
#include <stdexcept>
#include <string>
#include <vector>
#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kavrel {
namespace {

    using testing::read_file;
    using testing::TempDir;

    // The reference that written files are compared with byte for byte. It is loaded during static
    // initialisation, so an exception while loading would end the program before the first test.
    const std::string first_start_bytes = testing::data_file("first_start.cfg");

    // nullopt stands for "no file found", so these are the lines of the untouched defaults. The
    // code under test builds them itself, which is why two tests below tie them to something
    // fixed: the reference bytes and designed_settings().
    ConfigLines first_start_lines() { return config_lines(settings_after_start(std::nullopt)); }

    // The lines of a first start with one line (counted from 1) replaced.
    ConfigLines lines_with(std::size_t line_number, std::string text)
    {
        ConfigLines lines = first_start_lines();
        lines.at(line_number - 1) = std::move(text);
        return lines;
    }

    // Sends the bytes through a real file. A read error becomes an exception, which fails the test
    // with its reason. What is returned is the inner optional, which would be empty only if no
    // file had been found.
    std::optional<ConfigLines> read_bytes(const TempDir& folder, std::string_view bytes)
    {
        auto lines = read_config_lines(folder.write(config_file_name, bytes));
        if (!lines)
            throw std::runtime_error(lines.error().reason);
        return *lines;
    }

    TEST(config, first_start_writes_the_94_byte_file)
    {
        const TempDir folder;
        const std::string path = folder.file(config_file_name);
        ASSERT_TRUE(write_config(path, first_start_lines()));
        EXPECT_EQ(read_file(path), first_start_bytes);
        // Pins the reference itself: a data file of another length fails here even if write_config
        // agrees with it.
        EXPECT_EQ(first_start_bytes.size(), 94U);
    }

    TEST(config, first_start_applies_default_settings_in_english)
    {
        EXPECT_EQ(settings_after_start(std::nullopt), testing::designed_settings());
    }

    TEST(config, every_setting_has_its_own_line)
    {
        ConversionSettings settings;
        const auto columns = column_fields(settings);
        for (std::size_t index = 0; index < columns.size(); ++index)
            *columns[index] = static_cast<std::int32_t>(index) + 21;
        settings.account_number = "NL91ABNA0417164300";
        // The code has no line of its own: "typed" appears nowhere in the expected lines. Only the
        // position is stored, and loading looks the code up again.
        settings.currency_code = "typed";
        settings.currency_index = -1;
        settings.statement_period = 7;
        settings.mt940_format = 0;
        settings.invoice_prefix = "Rechnung Nr.";
        settings.sepa_code_credit = "NTRF";
        settings.sepa_code_debit = "NMSC";
        settings.last_csv_path = "/home/anna/PayPal Aktivit\xC3\xA4t.csv";
        settings.language_index = Language::german;
        // Values are checked on loading, not on writing. Here -1 goes out unchanged for the
        // currency and the date order, although settings_after_start would make 4 and 0 of them.
        settings.date_order = -1;

        const ConfigLines expected { "21", "22", "23", "24", "25", "26", "27", "NL91ABNA0417164300",
            "-1", "7", "28", "29", "30", "0", "Rechnung Nr.", "NTRF", "NMSC",
            "/home/anna/PayPal Aktivit\xC3\xA4t.csv", "3", "-1", "" };
        EXPECT_EQ(config_lines(settings), expected);
    }

    // The round trip can only match if loading has nothing to correct, so every position used here
    // must lie inside its list.
    TEST(config, written_settings_come_back_after_a_restart)
    {
        ConversionSettings settings;
        const std::array<std::int32_t, 10> columns { 2, 50, 3, 11, 12, 0, 40, 1, 49, 6 };
        for (std::size_t index = 0; index < columns.size(); ++index)
            *column_fields(settings)[index] = columns[index];
        settings.account_number = "PL61 1090 1014 0000 0712 1981 2874";
        // Position and code must agree, because only the position is stored and 13 is looked up as
        // PLN. Any other code would not survive the restart.
        settings.currency_index = 13;
        settings.currency_code = "PLN";
        settings.statement_period = 1;
        settings.mt940_format = 0;
        settings.date_order = 1;
        settings.sepa_code_credit = "";
        settings.sepa_code_debit = "NDDT\xC5\x82";
        settings.invoice_prefix = "Faktura nr ";
        settings.language_index = Language::polish;
        settings.mt940_dialect = dialect_standard;
        settings.output_format = output_ofx;
        // The literal is split because a hex escape takes every hex digit that follows: the "c" of
        // the next word would otherwise become part of \x9B.
        settings.last_csv_path = "/home/anna/\xC5\x9B"
                                 "cie\xC5\xBCka/Pobierz.CSV";

        const TempDir folder;
        const std::string path = folder.file(config_file_name);
        ASSERT_TRUE(write_config(path, config_lines(settings)));
        const auto read = read_config_lines(path);
        ASSERT_TRUE(read);
        // The first assertion says that reading did not fail, this one that a file was found.
        // Without it, nullopt would quietly lead to the default settings.
        ASSERT_TRUE(read->has_value());
        const ConversionSettings restarted = settings_after_start(*read);

        // Longer than the structured format holds, yet never cut: the conversion refuses it.
        EXPECT_EQ(restarted, settings);
    }

    // The dialect line follows the 20 of older files, which must read as before.
    TEST(config, the_dialect_line_is_standard_only_when_it_says_1)
    {
        const std::pair<std::string, std::int32_t> cases[] = {
            { "1", dialect_standard },
            { "0", dialect_designed },
            { "", dialect_designed },
            { "2", dialect_designed },
            { "-1", dialect_designed },
            { "standard", dialect_designed },
        };
        for (const auto& [text, dialect] : cases)
            EXPECT_EQ(settings_after_start(lines_with(21, text)).mt940_dialect, dialect) << text;

        std::string twenty;
        for (const std::string& line : first_start_lines() | std::views::take(20))
            twenty += line + "\r\n";
        const TempDir folder;
        const auto lines = read_bytes(folder, twenty);
        ASSERT_TRUE(lines);
        EXPECT_EQ(settings_after_start(lines).mt940_dialect, dialect_designed);
        ConversionSettings standard = settings_after_start(std::nullopt);
        standard.mt940_dialect = dialect_standard;
        EXPECT_EQ(config_text(config_lines(standard)), twenty + "1\r\n");
    }

    // The output format's line follows the dialect's, which is written for it where the dialect
    // alone would leave it out: a reader of 21 lines reads the designed dialect there.
    TEST(config, the_output_format_line_is_camt_or_ofx_only_when_it_says_so)
    {
        const std::pair<std::string, std::int32_t> cases[] = {
            { "1", output_camt053 },
            { "2", output_ofx },
            { "0", output_mt940 },
            { "", output_mt940 },
            { "3", output_mt940 },
            { "-1", output_mt940 },
            { "ofx", output_mt940 },
        };
        for (const auto& [text, format] : cases)
            EXPECT_EQ(settings_after_start(lines_with(22, text)).output_format, format) << text;

        std::string twenty;
        for (const std::string& line : first_start_lines() | std::views::take(20))
            twenty += line + "\r\n";
        const TempDir folder;
        EXPECT_EQ(
            settings_after_start(read_bytes(folder, twenty + "1\r\n")).output_format, output_mt940);
        ConversionSettings camt = settings_after_start(std::nullopt);
        camt.output_format = output_camt053;
        EXPECT_EQ(config_text(config_lines(camt)), twenty + "0\r\n1\r\n");
        camt.mt940_dialect = dialect_standard;
        EXPECT_EQ(config_text(config_lines(camt)), twenty + "1\r\n1\r\n");
        EXPECT_EQ(settings_after_start(read_bytes(folder, twenty + "0\r\n2\r\n")).output_format,
            output_ofx);
    }

    struct LineCase {
        std::string bytes;
        std::array<std::string, 3> first_lines;
        std::string line_20;
    };

    TEST(config, lines_end_at_cr_lf_a_lone_cr_or_a_lone_lf)
    {
        std::string twenty_five;
        for (int line = 1; line <= 25; ++line)
            twenty_five += "L" + std::to_string(line) + "\r\n";
        std::string twenty_five_lf = twenty_five;
        std::erase(twenty_five_lf, '\r');
        const LineCase cases[] = {
            { "a\r\nb\r\nc\r\n", { "a", "b", "c" }, "" },
            { "a\rb\rc", { "a", "b", "c" }, "" },
            { "a\nb\nc\n", { "a", "b", "c" }, "" },
            { "a\r\n\nb\r\rc", { "a", "", "b" }, "" },
            { "a\n\rb", { "a", "", "b" }, "" },
            { "1\n4\r\n7", { "1", "4", "7" }, "" },
            { "", { "", "", "" }, "" },
            { "\r\n\r\nx", { "", "", "x" }, "" },
            { twenty_five, { "L1", "L2", "L3" }, "L20" },
            { twenty_five_lf, { "L1", "L2", "L3" }, "L20" },
        };
        for (const LineCase& c : cases) {
            const TempDir folder;
            const auto lines = read_bytes(folder, c.bytes);
            // An empty file still counts as a configuration: the optional holds lines, and the
            // ones compared are empty. Only a missing file gives nullopt.
            ASSERT_TRUE(lines) << c.bytes;
            EXPECT_EQ(lines->at(0), c.first_lines[0]) << c.bytes;
            EXPECT_EQ(lines->at(1), c.first_lines[1]) << c.bytes;
            EXPECT_EQ(lines->at(2), c.first_lines[2]) << c.bytes;
            EXPECT_EQ(lines->at(19), c.line_20) << c.bytes;
        }
    }

    TEST(config, no_file_means_no_configuration)
    {
        const TempDir folder;
        // The file is absent, its folder is absent too, or the path is empty. Each is a success
        // with nothing inside, which settings_after_start answers with the defaults.
        for (const std::string& path :
            { folder.file(config_file_name), folder.file("missing/Kavrel.cfg"), std::string() }) {
            const auto lines = read_config_lines(path);
            ASSERT_TRUE(lines) << path;
            EXPECT_FALSE(lines->has_value()) << path;
        }
    }

    // A file where a folder should be is no first start: the user's settings would be lost.
    TEST(config, a_path_through_a_file_is_an_error)
    {
        const TempDir folder;
        const std::string path = folder.write("file", "x") + "/Kavrel.cfg";
        const auto lines = read_config_lines(path);
        ASSERT_FALSE(lines);
        EXPECT_EQ(lines.error().kind, IoError::Kind::open_input);
        // The system reports ENOTDIR, not ENOENT, when a parent in the path is a regular file.
        // That difference keeps this case apart from a missing file.
        EXPECT_EQ(lines.error().error_number, ENOTDIR);
        EXPECT_EQ(lines.error().reason, error_text(ENOTDIR));
        EXPECT_EQ(lines.error().path, path);
    }

    TEST(config, what_cannot_be_read_as_a_file_is_an_error)
    {
#ifdef _WIN32
        GTEST_SKIP() << "FIFOs, /dev/null and truncate are POSIX";
#else
        const TempDir folder;
        std::filesystem::create_directory(folder.file("folder.cfg"));
        // Nothing writes into the pipe: reading it would hang the start.
        ASSERT_EQ(mkfifo(folder.file("pipe.cfg").c_str(), 0600), 0);
        // Larger than any configuration: a sparse file takes no room on disk.
        const std::string huge = folder.file("huge.cfg");
        // 4 GiB is 2 to the power of 32, so a size cut to 32 bits would look like 0 and slip under
        // the limit. The cast comes before the shift because 4 << 30 does not fit a 32-bit int.
        ASSERT_EQ(truncate(folder.write("huge.cfg", "").c_str(), off_t(4) << 30), 0);
        // The reasons are the system's texts for EISDIR, EINVAL and EFBIG. The pipe and the device
        // share EINVAL, being neither folders nor regular files. The single long line is one byte
        // over the limit.
        const std::pair<std::string, std::string> cases[] = {
            { folder.file("folder.cfg"), "Is a directory" },
            { folder.file("pipe.cfg"), "Invalid argument" },
            { "/dev/null", "Invalid argument" },
            { folder.write("one line.cfg", std::string(max_config_bytes + 1, '1')),
                "File too large" },
            { huge, "File too large" },
        };
        for (const auto& [path, reason] : cases) {
            const auto lines = read_config_lines(path);
            ASSERT_FALSE(lines) << path;
            EXPECT_EQ(lines.error().kind, IoError::Kind::open_input) << path;
            EXPECT_EQ(lines.error().path, path);
            EXPECT_EQ(lines.error().reason, reason) << path;
        }
        // The largest file that is read.
        const std::string largest(max_config_bytes - 2, 'x');
        const auto lines = read_bytes(folder, "1\n" + largest);
        ASSERT_TRUE(lines);
        EXPECT_EQ(lines->at(1), largest);
#endif
    }

    TEST(config, a_file_that_cannot_be_opened_is_an_error)
    {
#ifdef _WIN32
        GTEST_SKIP() << "a loop of symbolic links is POSIX";
#else
        const TempDir folder;
        const std::string path = folder.file(config_file_name);
        // A relative target is resolved from the link's own folder, so this link points to itself.
        // Opening it fails with ELOOP, which must not pass for a missing file.
        std::filesystem::create_symlink(config_file_name, path);
        const auto lines = read_config_lines(path);
        ASSERT_FALSE(lines);
        EXPECT_EQ(lines.error().kind, IoError::Kind::open_input);
        EXPECT_EQ(lines.error().path, path);
        EXPECT_EQ(lines.error().reason, "Too many levels of symbolic links");
#endif
    }

    TEST(config, an_unreadable_file_is_an_error)
    {
#ifdef _WIN32
        GTEST_SKIP() << "fork and switching to the user nobody are POSIX";
#else
        const TempDir folder;
        const std::string path = folder.write(config_file_name, first_start_bytes);
        // No permission is left even for the owner, so the check also works when the tests run
        // without root.
        std::filesystem::permissions(path, std::filesystem::perms::none);
        // Others may pass through the folder but not list it. Without that right, nobody would be
        // stopped at the folder, and "Permission denied" would say nothing about the file.
        std::filesystem::permissions(
            folder.path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
        // Root reads any file: the check then runs in a child that has become nobody.
        const bool as_nobody = geteuid() == 0;
        int result[2];
        ASSERT_EQ(pipe(result), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(result[0]);
            const passwd* nobody = getpwnam("nobody");
            // The order matters: groups and group id can only be changed while still root, so
            // setuid comes last. Without root the test skips all this and reads as the current
            // user.
            if (as_nobody
                && (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0
                    || setuid(nobody->pw_uid) != 0))
                _exit(2);
            // The result goes back as "kind:path:reason" through the pipe, because a gtest failure
            // recorded in the child would never reach the parent.
            const auto lines = read_config_lines(path);
            const std::string answer = lines ? std::string("read")
                                             : std::to_string(static_cast<int>(lines.error().kind))
                    + ":" + lines.error().path + ":" + lines.error().reason;
            const bool written = write(result[1], answer.data(), answer.size())
                == static_cast<ssize_t>(answer.size());
            // _exit skips destructors and exit handlers. Returning instead would run the remaining
            // tests a second time in the child and destroy its copy of the folder object while the
            // parent still needs the folder. Status 2 means the change of user failed, 3 that the
            // answer was not written whole.
            _exit(written ? 0 : 3);
        }
        // read() reports the end only when no write end is open any more. With this one left open,
        // the loop below would wait for ever.
        close(result[1]);
        std::string answer;
        char buffer[512];
        // A pipe may deliver the answer in pieces, so they are appended until read() gives 0 or an
        // error. Emptying it before waitpid also keeps the child from blocking on a full pipe.
        for (ssize_t count; (count = read(result[0], buffer, sizeof buffer)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(count));
        close(result[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not become nobody";
        EXPECT_EQ(answer,
            std::to_string(static_cast<int>(IoError::Kind::open_input)) + ":" + path
                + ":Permission denied");
#endif
    }

    // Positions from -1 (none chosen) to list_size - 1 are taken, others give the designed one. In
    // a list of 50, 49 stays 49, but 50 and -2 become 3.
    TEST(config, box_takes_a_stored_position_only_inside_its_list)
    {
        struct Case {
            std::int32_t stored, list_size, designed, position;
        };
        // The last row is the smallest 32-bit number, written as a subtraction because 2147483648
        // does not fit an int.
        const Case cases[] = {
            { 0, 50, 3, 0 },
            { 49, 50, 3, 49 },
            { 50, 50, 3, 3 },
            { -1, 50, 3, -1 },
            { -2, 50, 3, 3 },
            { 1, 2, 0, 1 },
            { 2, 2, 0, 0 },
            { -2147483647 - 1, 17, 4, 4 },
        };
        for (const Case& c : cases)
            EXPECT_EQ(box_position_after_load(c.stored, c.list_size, c.designed), c.position)
                << c.stored << " in " << c.list_size;
    }

    struct NumberLoadCase {
        std::size_t line;
        std::string text;
        // A pointer to member lets one table check different settings.
        std::int32_t ConversionSettings::*field;
        std::int32_t value;
    };

    TEST(config, stored_numbers_pass_through_their_boxes)
    {
        using S = ConversionSettings;
        const NumberLoadCase cases[] = {
            { 1, "50", &S::col_date, 50 },
            { 1, "60", &S::col_date, 1 },
            { 1, "51", &S::col_date, 1 },
            { 1, "0", &S::col_date, 0 },
            { 1, "abc", &S::col_date, 0 },
            { 1, "", &S::col_date, 0 },
            { 2, "-5", &S::col_name, 4 },
            { 6, "-2147483648", &S::col_invoice, 33 },
            { 7, " 12", &S::col_balance, 12 },
            { 11, "60", &S::col_address, 15 },
            { 12, "7", &S::col_reference, 7 },
            { 13, "0", &S::col_type, 0 },
            { 9, "16", &S::currency_index, 16 },
            // None chosen (-1) is outside every list: it would convert with no currency, write no
            // account number, or run daily or descending under a box that does not say so.
            { 9, "-1", &S::currency_index, 4 },
            { 9, "17", &S::currency_index, 4 },
            { 9, "GBP", &S::currency_index, 0 },
            { 10, "1", &S::statement_period, 1 },
            { 10, "5", &S::statement_period, 0 },
            { 10, "-1", &S::statement_period, 0 },
            { 10, "0", &S::statement_period, 0 },
            { 10, "1 ", &S::statement_period, 0 },
            { 10, "", &S::statement_period, 0 },
            { 14, "0", &S::mt940_format, 0 },
            { 14, "-1", &S::mt940_format, 1 },
            { 14, "1", &S::mt940_format, 1 },
            { 14, "2", &S::mt940_format, 1 },
            { 14, "x", &S::mt940_format, 1 },
            { 20, "1", &S::date_order, 1 },
            { 20, "-1", &S::date_order, 0 },
            { 20, "-2147483648", &S::date_order, 0 },
            { 20, "3", &S::date_order, 0 },
            { 20, "", &S::date_order, 0 },
        };
        for (const NumberLoadCase& c : cases) {
            const ConversionSettings settings = settings_after_start(lines_with(c.line, c.text));
            EXPECT_EQ(settings.*c.field, c.value) << "line " << c.line << " \"" << c.text << '"';
        }
        // The language, stored as its number.
        const std::pair<const char*, std::int32_t> languages[] = {
            { "4", 4 },
            { "7", 7 },
            { "9", 1 },
            { "0", 1 },
            { "", 1 },
        };
        for (const auto& [text, number] : languages)
            EXPECT_EQ(
                language_number(settings_after_start(lines_with(19, text)).language_index), number)
                << "line 19 \"" << text << '"';
    }

    // Two fallbacks meet here. "abc" counts as 0 and so picks the first code, AUD, while a number
    // outside 0 to 16 goes to the default position 4, EUR.
    TEST(config, stored_currency_position_chooses_the_code)
    {
        const std::pair<std::string, std::string> cases[] = {
            { "0", "AUD" },
            { "13", "PLN" },
            { "16", "USD" },
            { "abc", "AUD" },
            { "-1", "EUR" },
            { "17", "EUR" },
            { "-2", "EUR" },
        };
        for (const auto& [text, code] : cases)
            EXPECT_EQ(settings_after_start(lines_with(9, text)).currency_code, code) << text;
    }

    TEST(config, stored_texts_are_taken_as_they_are)
    {
        ConfigLines lines = first_start_lines();
        lines[14] = "INVOICE";
        lines[15] = " NDDT092 ";
        lines[16] = "";
        lines[17] = "C:\\Users\\Ren\xC3\xA9\\Download.csv";
        const ConversionSettings settings = settings_after_start(lines);
        EXPECT_EQ(settings.invoice_prefix, "INVOICE");
        EXPECT_EQ(settings.sepa_code_credit, " NDDT092 ");
        EXPECT_EQ(settings.sepa_code_debit, "");
        EXPECT_EQ(settings.last_csv_path, "C:\\Users\\Ren\xC3\xA9\\Download.csv");
    }

    // "12-34-56" loses its dashes and is filled up with zeros to ten digits: 0000123456. Twelve
    // digits are already longer and stay whole. An empty number stays empty and does not turn into
    // ten zeros.
    TEST(config, stored_account_number_is_normalised_only_where_the_format_holds_it)
    {
        struct Case {
            std::string account, format, normalized;
        };
        // A number the format cannot hold stays as stored, for the conversion to refuse.
        const Case cases[] = {
            { "12345", "1", "0000012345" },
            { "12-34-56", "1", "0000123456" },
            { "123456789012", "1", "123456789012" },
            { "123456789012", "0", "123456789012" },
            { "123456789012", "-1", "123456789012" },
            { "12345", "-1", "0000012345" },
            { "123456789012", "5", "123456789012" },
            { "NL12 ABCD 0123 4567 89", "0", "NL12 ABCD 0123 4567 89" },
            { "NL12 ABCD 0123 4567 89", "1", "NL12 ABCD 0123 4567 89" },
            { std::string(31, '7'), "0", std::string(31, '7') },
            { "", "1", "" },
        };
        for (const Case& c : cases) {
            ConfigLines lines = first_start_lines();
            lines[7] = c.account;
            lines[13] = c.format;
            EXPECT_EQ(settings_after_start(lines).account_number, c.normalized)
                << c.account << " format " << c.format;
        }
    }

    TEST(config, a_file_saved_with_lf_line_ends_reads_as_written)
    {
        const TempDir folder;
        ConversionSettings settings = settings_after_start(std::nullopt);
        settings.col_gross = 12;
        settings.account_number = "NL91ABNA0417164300";
        settings.mt940_format = 0;
        settings.language_index = Language::german;
        const std::string crlf = config_text(config_lines(settings));
        std::string lf = crlf;
        // Erasing every CR touches only line ends, because none of these settings contains one.
        std::erase(lf, '\r');
        const auto from_lf = read_bytes(folder, lf);
        ASSERT_TRUE(from_lf);
        // The lines are compared as well as the settings, since a default applied on loading could
        // hide a line that was read wrongly.
        EXPECT_EQ(*from_lf, config_lines(settings));
        EXPECT_EQ(settings_after_start(from_lf), settings);
    }

    TEST(config, missing_lines_read_as_empty)
    {
        const TempDir folder;
        const std::string ten_lines = "2\r\n5\r\n8\r\n9\r\n10\r\n34\r\n37\r\n12345\r\n5\r\n1\r\n";
        const ConversionSettings settings = settings_after_start(read_bytes(folder, ten_lines));
        EXPECT_EQ(column_values(settings),
            (std::array<std::int32_t, 10> { 2, 5, 8, 9, 10, 34, 37, 0, 0, 0 }));
        EXPECT_EQ(settings.account_number, "0000012345");
        EXPECT_EQ(settings.currency_code, "GBP");
        EXPECT_EQ(settings.statement_period, 1);
        EXPECT_EQ(settings.mt940_format, format_unstructured);
        EXPECT_EQ(settings.invoice_prefix, "");
        EXPECT_EQ(settings.last_csv_path, "");
        EXPECT_EQ(settings.language_index, Language::english);
        EXPECT_EQ(settings.date_order, 0);
    }

    TEST(config, rewriting_drops_lines_after_the_twentieth)
    {
        const TempDir folder;
        const auto lines = read_bytes(folder, first_start_bytes + "21\r\nextra\r\n");
        const std::string path = folder.file(config_file_name);
        ASSERT_TRUE(write_config(path, config_lines(settings_after_start(lines))));
        EXPECT_EQ(read_file(path), first_start_bytes);
    }

    TEST(config, writing_replaces_an_existing_file_whole)
    {
        const TempDir folder;
        // At 502 bytes the old file is longer than the new one, so any part of it left behind
        // would show in the comparison.
        const std::string path = folder.write(config_file_name, std::string(500, 'x') + "\r\n");
        ASSERT_TRUE(write_config(path, first_start_lines()));
        EXPECT_EQ(read_file(path), first_start_bytes);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        // Exactly one name may remain, so a helper file left over from writing would fail the
        // test.
        EXPECT_EQ(names, std::vector<std::string> { config_file_name });
    }

    TEST(config, writing_into_a_missing_folder_fails_and_leaves_nothing)
    {
        const TempDir folder;
        const std::string path = folder.file("missing/Kavrel.cfg");
        // The missing folder is not created on the way: the error names the full path asked for,
        // and the parent folder stays empty.
        const Status written = write_config(path, first_start_lines());
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().kind, IoError::Kind::create_output);
        EXPECT_EQ(written.error().path, path);
        EXPECT_EQ(written.error().reason, "No such file or directory");
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }

} // namespace
} // namespace kavrel
