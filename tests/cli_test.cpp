/*
 * Drives the command line in-process through run_cli and checks what a user would see: exit
 * status, standard output, standard error and the files left in the folder. The cli fixture gives
 * each test a fresh working folder holding export.csv; run passes the arguments on and captures
 * both streams. Tests build further CSV or Kavrel.cfg files in that folder, run one or more
 * conversions and compare the results with stored files or exact texts. Relative names work
 * because the fixture makes its folder the current one, so a test that leaves the fixture out
 * would read and write wherever the program was started.
 */
#include "cli/cli.h"
#include "export_rows.h"
#include "settings/config_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

using namespace kavrel;
using kavrel::testing::data_file;
using kavrel::testing::made_up_header;
using kavrel::testing::read_file;
using kavrel::testing::TempDir;

namespace {

// Keeps the two streams apart, since many tests require one of them to be empty while the other
// holds the message.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Calls run_cli with string streams in place of the real ones, so nothing reaches the terminal.
// The arguments start with the first option: no program name goes in front, as run({ "--help" })
// shows.
CliRun run(std::vector<std::string> args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = run_cli(args, out, err);
    return { status, out.str(), err.str() };
}

// Runs in a fresh working folder so that no Kavrel.cfg of the machine is read.
class cli : public ::testing::Test {
protected:
    // The old working folder has to be saved before the change, as TearDown returns to it. The
    // worked example is written last and its path kept in input_; without -o its output becomes
    // export.txt beside it.
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        input_ = folder_.write("export.csv", data_file("worked_example.csv"));
    }
    // Leaves the temporary folder before folder_ is destroyed with the fixture. Otherwise the
    // process would stand in a folder that is being removed, and the next SetUp would save that
    // path as the one to return to.
    void TearDown() override { std::filesystem::current_path(previous_); }

    // googletest builds a new fixture object for each test, so each one gets an empty folder and
    // no output or Kavrel.cfg carries over from another test.
    TempDir folder_;
    // The working folder of the test program, valid from SetUp until TearDown has restored it.
    std::filesystem::path previous_;
    // Path of the worked example. Its three EUR rows are what the expected counts in the tests
    // below rest on.
    std::string input_;
};

// The English text without the field it concerns; tests put \"Date: \", \"Gross: \" and the like
// in front, one line for each column that does not fit.
const std::string column_mismatch
    = "This column number might not match with the ones in the CSV file";

} // namespace

// Compares whole files byte for byte, so a change of spacing, line ends or entry order shows here
// first. The second run also covers -o with a relative name, which lands in the working folder.
TEST_F(cli, converts_the_worked_example_in_both_orders)
{
    // The invoice prefix is given because the stored expected files were made with it; the default
    // prefix would put other words into the entry texts.
    const CliRun ascending = run({ "--invoice-prefix", "INVOICE", input_ });
    EXPECT_EQ(ascending.status, exit_converted) << ascending.err;
    EXPECT_EQ(ascending.err, "");
    EXPECT_EQ(read_file(folder_.file("export.txt")), data_file("worked_example_ascending.txt"));
    // Standard output has to name the file that was written, which matters here because the name
    // was derived and not given.
    EXPECT_NE(ascending.out.find(folder_.file("export.txt")), std::string::npos);

    const CliRun descending
        = run({ "--invoice-prefix", "INVOICE", "--order", "descending", "-o", "out.txt", input_ });
    EXPECT_EQ(descending.status, exit_converted) << descending.err;
    EXPECT_EQ(read_file(folder_.file("out.txt")), data_file("worked_example_descending.txt"));
}

// Each case ties one cause to its exit status and its complete error text. Comparing the whole of
// err also shows that no further message was added.
TEST_F(cli, exit_codes_and_messages)
{
    // One run of the table: what labels a failed check, args is the command line, and status and
    // err are what must come back exactly.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string missing = folder_.file("missing.csv");
    // Column 4 of the worked example holds names such as \"Alice\", so giving it as balance,
    // currency or fee makes that field misfit. Column 45 lies beyond the records and misfits for
    // all five tested fields, which also fixes the order of their messages: date, currency, gross,
    // fee, balance.
    const Case cases[] = {
        { "no record of the currency", { "--currency", "USD", input_ }, exit_no_records,
            "No records found with the selected currency, check the column number and its "
            "contents. Rows per currency in the file: EUR 3.\n" },
        { "missing input", { missing }, exit_bad_input,
            "No input file selected or input file is already open (in other program), please close "
            "first\n" },
        { "missing input in Polish", { "--language", "5", missing }, exit_bad_input,
            "Nie wybrano pliku wejściowego lub plik wejściowy jest już otwarty (w innym "
            "programie), najpierw należy zamknąć\n" },
        { "date and balance misfit", { "--col-date", "2", "--col-balance", "4", input_ },
            exit_bad_input, "Date: " + column_mismatch + "\nBalance: " + column_mismatch + "\n" },
        { "every column beyond the records",
            { "--col-date", "45", "--col-currency", "45", "--col-gross", "45", "--col-fee", "45",
                "--col-balance", "45", input_ },
            exit_bad_input,
            "Date: " + column_mismatch + "\nCurrency: " + column_mismatch
                + "\nGross: " + column_mismatch + "\nPaypal fee: " + column_mismatch
                + "\nBalance: " + column_mismatch + "\n" },
        { "Dutch prefix stays English", { "--language", "2", "--col-currency", "4", input_ },
            exit_bad_input,
            "Currency: Een van de geslecteerde kolomnummers verwijst wellicht niet naar een juiste "
            "kolom in de CSV file\n" },
        // The fee test only warns, but a fee that does not read stops the conversion.
        { "fee warning, then the fee does not read", { "--col-fee", "4", input_ }, exit_bad_input,
            "Paypal fee: " + column_mismatch
                + "\nLine 2: the value \"Alice\" in column \"Naam\" is not an amount\n" },
    };
    // The input is only read, so all cases can share one copy of it.
    for (const auto& c : cases) {
        const CliRun result = run(c.args);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.err, c.err) << c.what;
    }
    // Two cases name missing.csv, whose output would be missing.txt; a failed opening of the input
    // must not leave an empty output behind.
    EXPECT_FALSE(std::filesystem::exists(folder_.file("missing.txt")));
}

// Finding no rows is known only after the input has been read, when an output could already have
// been begun. An earlier result must survive that, whichever dialect is chosen.
TEST_F(cli, no_record_of_the_currency_writes_nothing)
{
    const std::string earlier = "earlier\r\n";
    folder_.write("export.txt", earlier);
    for (const char* dialect : { "designed", "standard" }) {
        const CliRun to_file = run({ "--currency", "USD", "--dialect", dialect, input_ });
        EXPECT_EQ(to_file.status, exit_no_records) << dialect;
        EXPECT_EQ(read_file(folder_.file("export.txt")), earlier) << dialect;
        // Nor is a temporary file left beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()),
                      std::filesystem::directory_iterator()),
            2)
            << dialect;

        // With -o - the statements go to standard output, where text once written cannot be taken
        // back. Nothing may be written before a first record is found, and the message belongs on
        // standard error.
        const CliRun to_stream
            = run({ "--currency", "USD", "--dialect", dialect, "-o", "-", input_ });
        EXPECT_EQ(to_stream.status, exit_no_records) << dialect;
        EXPECT_EQ(to_stream.out, "") << dialect;
        EXPECT_NE(to_stream.err.find("No records found"), std::string::npos) << dialect;
    }
}

// The error quotes the path as it was given and adds the system's reason. error_text builds the
// expected reason, so the test does not fix the platform's wording of ENOENT.
TEST_F(cli, an_output_in_a_missing_folder_is_named)
{
    const CliRun missing_folder = run({ "-o", folder_.file("no/folder/out.txt"), input_ });
    EXPECT_EQ(missing_folder.status, exit_bad_output);
    EXPECT_EQ(missing_folder.err,
        "Unable to create file \"" + folder_.file("no/folder/out.txt") + "\": " + error_text(ENOENT)
            + "\n");
}

TEST_F(cli, an_input_named_like_its_output_is_left_alone)
{
    // The default output name swaps the ending for .txt, so for an input already called
    // export2.txt input and output are the same file. The run must be refused before anything is
    // written, or the export would be replaced by its own conversion.
    const std::string csv_named_txt = folder_.write("export2.txt", data_file("worked_example.csv"));
    const CliRun same = run({ csv_named_txt });
    EXPECT_EQ(same.status, exit_bad_output);
    EXPECT_EQ(read_file(csv_named_txt), data_file("worked_example.csv"));
}

// The standard dialect by hand: no first line, and each :61: value date YYMMDD followed by MMDD.
std::string standard_dialect(const std::string& designed)
{
    // Derives the expected standard text from the stored designed one, so that a single set of
    // expected files serves both dialects. Cutting after the first newline drops the opening line.
    std::string standard;
    std::istringstream lines(designed.substr(designed.find('\n') + 1));
    for (std::string line; std::getline(lines, line);) {
        // \":61:\" fills positions 0 to 3 and YYMMDD positions 4 to 9, so MMDD is the four
        // characters from 6 and belongs at 10. For example \":61:230315\" becomes
        // \":61:2303150315\", with the rest of the line moved along.
        if (line.starts_with(":61:"))
            line.insert(10, line.substr(6, 4));
        // getline takes away the newline alone; the carriage return stays in line, so adding the
        // newline brings the original CRLF back.
        standard += line + '\n';
    }
    return standard;
}

// Runs both orders through the standard dialect and compares them with the designed files reworked
// by standard_dialect. Any other difference between the dialects would therefore fail the test.
TEST_F(cli, the_standard_dialect_drops_the_first_line_and_adds_entry_dates)
{
    for (const std::string order : { "ascending", "descending" }) {
        const CliRun result = run({ "--invoice-prefix", "INVOICE", "--order", order, "--dialect",
            "standard", "-o", "out.txt", input_ });
        EXPECT_EQ(result.status, exit_converted) << result.err;
        EXPECT_EQ(read_file(folder_.file("out.txt")),
            standard_dialect(data_file("worked_example_" + order + ".txt")))
            << order;
    }
    // Naming the designed dialect must give the same bytes as naming none, which the first test of
    // the fixture compares with the same stored file.
    EXPECT_EQ(run({ "--invoice-prefix", "INVOICE", "--dialect", "designed", input_ }).status,
        exit_converted);
    EXPECT_EQ(read_file(folder_.file("export.txt")), data_file("worked_example_ascending.txt"));
}

// A usage error has its own exit status, names the offending option and value, and writes nothing
// to standard output. The table covers unknown options, missing values, values outside a fixed
// list, a second input and configuration files that cannot be used.
TEST_F(cli, usage_errors_say_what_is_wrong)
{
    // A plain file used as a folder in \"file/Kavrel.cfg\", which makes the system answer ENOTDIR
    // instead of ENOENT. The two need different messages, as the case with no-such.cfg shows.
    folder_.write("file", "x");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        { {}, "no input file given" },
        { { "--frobnicate", input_ }, "unknown option --frobnicate" },
        { { "-o" }, "-o needs a value" },
        { { "--period", "weekly", input_ }, "--period takes monthly or daily, not \"weekly\"" },
        { { "--format", "xml", input_ }, "--format takes structured or unstructured, not \"xml\"" },
        { { "--order", "up", input_ }, "--order takes ascending or descending, not \"up\"" },
        { { "--dialect", "swift", input_ }, "--dialect takes designed or standard, not \"swift\"" },
        { { "--output", "xml", input_ }, "--output takes mt940, camt053 or ofx, not \"xml\"" },
        { { "--camt-version", "04", input_ }, "--camt-version takes 02 or 08, not \"04\"" },
        { { "--columns", "titles", input_ },
            "--columns takes recognised or configured, not \"titles\"" },
        { { "--language", "0", input_ }, "--language takes a number from 1 to 7, not \"0\"" },
        { { "--language", "8", input_ }, "--language takes a number from 1 to 7, not \"8\"" },
        { { "--col-date", "first", input_ }, "--col-date takes a column number, not \"first\"" },
        { { input_, input_ }, "only one input file can be converted at a time" },
        { { "--config", "no-such.cfg", input_ }, "there is no configuration file \"no-such.cfg\"" },
        // A path through a file is no missing file: the system's reason is said.
        { { "--config", "file/Kavrel.cfg", input_ },
            "cannot read the configuration file \"file/Kavrel.cfg\": " + error_text(ENOTDIR) },
        { { "--currency", "EU:R", input_ },
            "--currency takes a code of three capitals A-Z, not \"EU:R\"" },
        { { "--currency", "eur", input_ },
            "--currency takes a code of three capitals A-Z, not \"eur\"" },
        { { "--currency", "EURO", input_ },
            "--currency takes a code of three capitals A-Z, not \"EURO\"" },
    };
    // The message is wrapped in the program's name and the hint at --help here, so that the table
    // holds only the part that differs.
    for (const auto& c : cases) {
        const CliRun result = run(c.args);
        EXPECT_EQ(result.status, exit_usage) << c.message;
        EXPECT_EQ(result.err,
            "kavrel-convert: " + c.message
                + "\nTry 'kavrel-convert --help' for more information.\n");
        EXPECT_EQ(result.out, "") << c.message;
    }
    // Most cases name a valid input after the wrong option, so a conversion that started before
    // the arguments were fully checked would leave export.txt behind.
    EXPECT_FALSE(std::filesystem::exists(folder_.file("export.txt")));
}

// The output format decides the ending as well as the contents: txt, xml or ofx. The beginning of
// each file is compared, which is enough to tell the formats and the two camt versions apart.
TEST_F(cli, the_output_format_names_the_file_and_fills_it)
{
    const struct {
        std::vector<std::string> options;
        std::string file;
        std::string start;
    } cases[] = {
        { { "--output", "mt940" }, "export.txt", ":940:\r\n:20:" },
        { { "--output", "camt053" }, "export.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
            "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"" },
        { { "--output", "camt053", "--camt-version", "08" }, "export.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
            "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\"" },
        { { "--output", "ofx" }, "export.ofx",
            "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:UTF-8\r\n"
            "CHARSET:NONE\r\n" },
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(input_);
        // The input goes last, after the options, and no -o is given, so that the file's name has
        // to come from the format.
        const CliRun result = run(args);
        ASSERT_EQ(result.status, exit_converted) << c.file << result.err;
        // The same three records and two statements are counted for all the formats: the count
        // depends on the input and the period, not on the way they are written.
        EXPECT_EQ(
            result.out, "Converted 3 records into 2 statements: " + folder_.file(c.file) + "\n");
        EXPECT_EQ(read_file(folder_.file(c.file)).substr(0, c.start.size()), c.start);
        // Both camt cases write export.xml. Removing it after each case makes sure that the next
        // one is judged by a file of its own.
        std::filesystem::remove(folder_.file(c.file));
    }
}

// Asking for help or the version needs no input file and counts as success, so the status is the
// same as after a conversion.
TEST_F(cli, help_and_version_go_to_standard_output)
{
    const CliRun help = run({ "--help" });
    EXPECT_EQ(help.status, exit_converted);
    // rfind with position 0 can match only at the very start, so this is a prefix test; the rest
    // of the help may change freely.
    EXPECT_EQ(help.out.rfind("Usage: kavrel-convert [options] INPUT.csv\n", 0), 0u);
    EXPECT_EQ(run({ "--version" }).out, "kavrel-convert 1.0.0\n");
}

// Checks the upper end of the language numbers by its effect: the USD run fails on an export with
// only EUR rows, and the message must come out in Spanish.
TEST_F(cli, the_last_language_is_accepted)
{
    const CliRun result = run({ "--language", "7", "--currency", "USD", input_ });
    EXPECT_EQ(result.status, exit_no_records);
    EXPECT_EQ(result.err.rfind("No se han encontrado", 0), 0u) << result.err;
}

// "-" names a file like any other: standard input is never read, so a missing "-" cannot hang.
TEST_F(cli, an_input_named_dash_is_a_file)
{
    // No file called \"-\" exists in the working folder yet, so the run must fail like any other
    // missing input. Only as the value of -o does the dash stand for a stream.
    const CliRun missing = run({ "-" });
    EXPECT_EQ(missing.status, exit_bad_input);
    EXPECT_EQ(missing.err,
        "No input file selected or input file is already open (in other program), please close "
        "first\n");

    // Once a file of that name exists it converts like any other. The output is named with -o, and
    // the result must equal that of the worked example under its usual name.
    folder_.write("-", data_file("worked_example.csv"));
    const CliRun converted = run({ "--invoice-prefix", "INVOICE", "-o", "out.txt", "-" });
    EXPECT_EQ(converted.status, exit_converted) << converted.err;
    EXPECT_EQ(read_file(folder_.file("out.txt")), data_file("worked_example_ascending.txt"));
}

// Follows the settings through their layers: Kavrel.cfg in the working folder replaces the
// defaults, --config picks another file, and options on the command line override either. Later
// runs use the same stored values, so changing one of them affects several expected texts.
TEST_F(cli, settings_come_from_the_configuration_file)
{
    // Starting from the defaults fills the fields not set below, so config_lines writes a complete
    // configuration. Period 1 gives daily statements and date order 1 descending ones, as the
    // first output shows.
    ConversionSettings stored;
    reset_to_defaults(stored);
    stored.language_index = Language::german;
    stored.statement_period = 1;
    stored.date_order = 1;
    stored.invoice_prefix = "RE";
    // Written to the working folder, where the next run finds it without being told. The assertion
    // is fatal because the checks after it mean nothing without this file.
    ASSERT_TRUE(write_config(folder_.file("Kavrel.cfg"), config_lines(stored)));

    // ./Kavrel.cfg by default.
    ASSERT_EQ(run({ "-o", "daily.txt", input_ }).status, exit_converted);
    const std::string daily = read_file(folder_.file("daily.txt"));
    // The text shows the language and the period at once: German words, and a day beside the
    // month, which a monthly statement does not name. \\xC3\\xBC is the letter ü in UTF-8.
    EXPECT_NE(daily.find(":86:Paypal Geb\xC3\xBChr Tag 31 Monat 03 Paypal\r\n"), std::string::npos);
    EXPECT_NE(daily.find(":86:RE 1001    Alice\r\n"), std::string::npos);
    EXPECT_LT(daily.find(":20:940A230331"), daily.find(":20:940A230315")); // descending
    // --currency replaces one stored setting alone; the message still comes in German, the
    // language that the configuration holds.
    EXPECT_EQ(run({ "--currency", "USD", input_ }).err,
        "Keine Datensätze mit der gewählten Währung gefunden, überprüfen Sie die Spaltennummer und "
        "seinen Inhalt. Zeilen je Währung in der Datei: EUR 3.\n");

    // --config names another file; options override what it holds.
    std::filesystem::rename(folder_.file("Kavrel.cfg"), folder_.file("other.cfg"));
    ASSERT_EQ(run({ "--config", "other.cfg", "--period", "monthly", "--format", "structured",
                      "--account", "NL91 ABNA 0417 1643 00", "-o", "monthly.txt", input_ })
                  .status,
        exit_converted);
    // The monthly period and the structured format come from the options, while the German fee
    // text still comes from other.cfg. The structured format also keeps the account with its
    // blanks, as it was given.
    const std::string monthly = read_file(folder_.file("monthly.txt"));
    EXPECT_NE(monthly.find(":25:NL91 ABNA 0417 1643 00\r\n"), std::string::npos);
    EXPECT_NE(
        monthly.find(":86:/NAME/Paypal/REMI/Paypal Geb\xC3\xBChr Monat 03\r\n"), std::string::npos);

    ASSERT_EQ(
        run({ "--config", "other.cfg", "--account", "12-3456", "-o", "short.txt", input_ }).status,
        exit_converted);
    // The unstructured format writes the account as ten digits: the hyphen of \"12-3456\" is
    // dropped and the remaining 123456 is filled with zeros on the left to 0000123456.
    EXPECT_NE(read_file(folder_.file("short.txt")).find(":25:0000123456\r\n"), std::string::npos);
}

// An account that would be cut or altered on its way into the statements is refused before the
// conversion, with an exit status for usage. The message shows the number that would have been
// written and, if the account came from Kavrel.cfg, says so.
TEST_F(cli, an_account_number_the_format_cannot_hold_is_refused)
{
    // All the expected messages end with this hint, so it is added once at the comparison.
    const std::string try_help = "\nTry 'kavrel-convert --help' for more information.\n";
    struct Case {
        const char* what;
        // Left empty, the case runs without a Kavrel.cfg. Otherwise it must hold two values, the
        // account first and the format second, because the loop reads both.
        std::vector<std::string> config; // Kavrel.cfg lines (counted from 0) replaced
        std::vector<std::string> args;
        std::string err;
    };
    // For the IBAN the message shows 0000009104: the first ten characters NL91ABNA04 contain the
    // digits 9104, filled with zeros to ten. Eleven digits lose their last one. In the structured
    // cases the limit is 30 characters: the 22 of the spaced IBAN and the 9 of \" and more\" make
    // 31.
    const Case cases[] = {
        { "an IBAN, unstructured", {}, { "--account", "NL91ABNA0417164300" },
            "kavrel-convert: the account number \"NL91ABNA0417164300\" does not fit the "
            "unstructured format, which holds at most 10 digits (it would be written as "
            "0000009104); use --format structured for an IBAN, or give the number in digits "
            "alone" },
        { "eleven digits", {}, { "--account", "12345678901" },
            "kavrel-convert: the account number \"12345678901\" does not fit the unstructured "
            "format, which holds at most 10 digits (it would be written as 1234567890); use "
            "--format structured for an IBAN, or give the number in digits alone" },
        { "31 characters, structured", {},
            { "--format", "structured", "--account", "NL91 ABNA 0417 1643 00 and more" },
            "kavrel-convert: the account number \"NL91 ABNA 0417 1643 00 and more\" does not fit "
            "the structured format, which holds at most 30 characters on one line; give a "
            "shorter one with --account (an IBAN without blanks)" },
        { "a line break", {}, { "--format", "structured", "--account", "NL91\r\n:20:X" },
            "kavrel-convert: the account number \"NL91\r\n:20:X\" does not fit the structured "
            "format, which holds at most 30 characters on one line; give a shorter one with "
            "--account (an IBAN without blanks)" },
        { "empty", {}, { "--account", "" },
            "kavrel-convert: the account number is empty; give one with --account" },
        { "an IBAN stored for the structured format", { "NL91ABNA0417164300", "0" },
            { "--format", "unstructured" },
            "kavrel-convert: the account number \"NL91ABNA0417164300\" (from Kavrel.cfg) does not "
            "fit the unstructured format, which holds at most 10 digits (it would be written as "
            "0000009104); use --format structured for an IBAN, or give the number in digits "
            "alone" },
        // No format chosen reads as the designed unstructured one, which cannot hold the IBAN.
        { "no format stored", { "NL91ABNA0417164300", "-1" }, {},
            "kavrel-convert: the account number \"NL91ABNA0417164300\" (from Kavrel.cfg) does not "
            "fit the unstructured format, which holds at most 10 digits (it would be written as "
            "0000009104); use --format structured for an IBAN, or give the number in digits "
            "alone" },
    };
    // A sentinel under the default output name; reading it back after each case shows that a
    // refused account did not touch an earlier result.
    folder_.write("export.txt", "earlier\r\n");
    for (const Case& c : cases) {
        // A configuration left by the case before would otherwise supply an account or a format to
        // a case that is meant to run without one.
        std::filesystem::remove(folder_.file("Kavrel.cfg"));
        if (!c.config.empty()) {
            // Starts from complete settings and replaces only two lines, counted from 0: the
            // account on 7 and the format on 13. In the table \"0\" there means structured and
            // \"-1\" means that no format was chosen.
            ConfigLines lines = config_lines(settings_after_start(std::nullopt));
            lines[7] = c.config[0];
            lines[13] = c.config[1];
            ASSERT_TRUE(write_config(folder_.file("Kavrel.cfg"), lines));
        }
        std::vector<std::string> args = c.args;
        args.push_back(input_);
        const CliRun result = run(args);
        EXPECT_EQ(result.status, exit_usage) << c.what;
        EXPECT_EQ(result.err, c.err + try_help) << c.what;
        EXPECT_EQ(read_file(folder_.file("export.txt")), "earlier\r\n") << c.what;
    }
    // The stored IBAN goes whole into the structured format's statements.
    ASSERT_EQ(run({ "--format", "structured", input_ }).status, exit_converted);
    // The run above has no account option: it reads the Kavrel.cfg that the last case left behind,
    // which holds the IBAN and no chosen format. If a case without a configuration is added at the
    // end of the table, this check loses its input.
    EXPECT_NE(read_file(folder_.file("export.txt")).find(":25:NL91ABNA0417164300\r\n"),
        std::string::npos);
}

// --layout lists the columns so that a user can pick numbers for the --col options; nothing is
// converted.
TEST_F(cli, layout_prints_number_title_and_first_value)
{
    // The header mixes a bare title, one with a leading blank and a quoted one, and the second
    // value has a comma inside its quotes. The listing must show the titles as written, blanks and
    // quotes included, but the values without quotes and with \"A, B\" kept as one field.
    const std::string csv
        = folder_.write("small.csv", "Date, Name,\"Cur\"\r\n\"31-01-2015\",\"A, B\",\"EUR\"\r\n");
    const CliRun result = run({ "--layout", csv });
    EXPECT_EQ(result.status, exit_converted);
    EXPECT_EQ(result.out, "1\tDate\t31-01-2015\n2\t Name\tA, B\n3\t\"Cur\"\tEUR\n");
    // A missing input gives the same status here as in a conversion.
    EXPECT_EQ(run({ "--layout", folder_.file("missing.csv") }).status, exit_bad_input);
}

// Feeds inputs that are no usable export through a full conversion. Each must end with
// exit_bad_input, its expected messages and no output file.
TEST_F(cli, bad_input_gets_a_message_and_an_exit_status_never_a_crash)
{
    // The messages for a first row whose date reads but whose other columns do not fit. It is kept
    // apart because the case with the unterminated quote stops being readable only after a good
    // date.
    const std::string after_date = "Currency: " + column_mismatch + "\nGross: " + column_mismatch
        + "\nPaypal fee: " + column_mismatch + "\nBalance: " + column_mismatch + "\n";
    const std::string all_misfits = "Date: " + column_mismatch + "\n" + after_date;
    const std::string too_long = "Line 2: a record longer than 1 MiB; this is not a PayPal export, "
                                 "nothing was converted\n";
    // The bytes look random but are the same in each run. Since 7919 is odd, i * 7919 modulo 256
    // passes through all 256 byte values in every 256 steps, so NUL, quotes and line ends all
    // occur, 16 times each in 4096 bytes.
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 7919) % 256);
    // err refers to one of the strings above instead of copying it, so those strings have to live
    // as long as the table does.
    struct Case {
        const char* what;
        std::string bytes;
        const std::string& err;
    };
    // The NUL case passes its length, 22, because a string built from the bare literal would end
    // at the NUL. The long line holds 30 << 20 = 31457280 bytes, far above the limit of 1 MiB, so
    // it is refused as too long and not tested for columns.
    const Case cases[] = {
        { "empty file", "", all_misfits },
        { "header only", kavrel::testing::export_header + "\r\n", all_misfits },
        { "random binary", binary, all_misfits },
        // A NUL after the date makes it no date.
        { "NUL bytes", std::string("h\r\n\"31-01-2015\0\",\"x\"\r\n", 22) + std::string(100, '\0'),
            all_misfits },
        { "unterminated quote", kavrel::testing::export_header + "\r\n\"31-01-2015\",\"A\r\n\r\n",
            after_date },
        { "a 30 MB line",
            kavrel::testing::export_header + "\r\n\"" + std::string(30 << 20, 'x') + "\"\r\n",
            too_long },
    };
    for (const auto& c : cases) {
        // The cases share the name bad.csv and overwrite it, so the output to look for is bad.txt
        // each time.
        const std::string path = folder_.write("bad.csv", c.bytes);
        const CliRun result = run({ path });
        EXPECT_EQ(result.status, exit_bad_input) << c.what;
        // A header that is not recognised is said first; the first-row tests follow.
        std::string err = result.err;
        // Takes off the first line only when it is the note about an unrecognised header, so the
        // table need not say which cases produce that note.
        if (err.rfind("Not recognised", 0) == 0)
            err.erase(0, err.find('\n') + 1);
        EXPECT_EQ(err, c.err) << c.what;
        EXPECT_FALSE(std::filesystem::exists(folder_.file("bad.txt"))) << c.what;
    }
}

// Bytes that are no UTF-8 are Windows-1252, and come out as UTF-8.
TEST_F(cli, bytes_that_are_no_utf8_are_read_as_windows_1252)
{
    // \\xFC is ü in Windows-1252, but in UTF-8 no character can begin with that byte, which makes
    // the input fall back to the older encoding.
    const std::string latin1 = kavrel::testing::export_file({ kavrel::testing::payment(
        "31-01-2015", "M\xFCller", "EUR", "1,00", "0,00", "7", "1,00") });
    const CliRun converted = run({ folder_.write("latin1.csv", latin1) });
    EXPECT_EQ(converted.status, exit_converted) << converted.err;
    // The output holds the two bytes C3 BC for the one byte FC. The prefix \"Factuur nr.\" is the
    // default, since no option replaces it here.
    EXPECT_NE(read_file(folder_.file("latin1.txt")).find(":86:Factuur nr. 7    M\xC3\xBCller\r\n"),
        std::string::npos);
}

TEST_F(cli, folders_in_place_of_files_are_refused)
{
    // Opening a folder can succeed on some systems and fail only at the first read, so it must be
    // caught as bad input instead of passing for an empty file.
    EXPECT_EQ(run({ folder_.path().string() }).status, exit_bad_input); // a folder as input
    std::filesystem::create_directory(folder_.file("out.txt"));
    EXPECT_EQ(run({ "-o", folder_.file("out.txt"), input_ }).status,
        exit_bad_output); // a folder as output
}

namespace {

// A customised English activity export, oldest first: no fee column, a Memo row, and EUR and
// USD rows; the Balance of the second EUR row is off by one euro.
const std::string custom_export
    = "\xEF\xBB\xBF\"Date\",\"Time\",\"Name\",\"Type\",\"Currency\",\"Gross\",\"Balance\","
      "\"Transaction ID\",\"Balance Impact\"\r\n"
      "\"1/14/2024\",\"10:00:00\",\"Ann\",\"Payment\",\"EUR\",\"1,250.00\",\"1,250.00\",\"T1\","
      "\"Credit\"\r\n"
      "\"1/15/2024\",\"11:00:00\",\"Bob\",\"Authorization\",\"EUR\",\"-5.00\",\"1,250.00\",\"T2\","
      "\"Memo\"\r\n"
      "\"1/16/2024\",\"12:00:00\",\"Cid\",\"Payment\",\"USD\",\"7.00\",\"7.00\",\"T3\","
      "\"Credit\"\r\n"
      "\"2/2/2024\",\"09:00:00\",\"Dan\",\"Refund\",\"EUR\",\"-50.00\",\"1,199.00\",\"T4\","
      "\"Debit\"\r\n";

} // namespace

// --describe reports how an export would be read: its columns, date format, decimal mark, row
// order and the rows that would be booked. It shares its recognition with the conversion, so its
// text tells a user in advance which columns will be used.
TEST_F(cli, describe_says_what_was_recognised_without_converting)
{
    const std::string csv = folder_.write("custom.csv", custom_export);
    const CliRun result = run({ "--describe", csv });
    EXPECT_EQ(result.status, exit_converted) << result.err;
    // The numbers add up to the four rows: Ann and Dan are booked in EUR, Cid is in USD and Bob is
    // a memo row. The currency count says EUR 3 because it includes that memo. The dates decide
    // their own format, as 14, 15 and 16 cannot be months.
    EXPECT_EQ(result.out,
        "File: " + csv
            + "\n"
              "Recognised: activity export (chosen fields), 9 columns, English\n"
              "Columns: from the header's titles\n"
              "  date            1  \"Date\"\n"
              "  name            3  \"Name\"\n"
              "  currency        5  \"Currency\"\n"
              "  gross           6  \"Gross\"\n"
              "  fee             none: fees are zero\n"
              "  invoice         none\n"
              "  balance         7  \"Balance\"\n"
              "  address         none\n"
              "  reference       8  \"Transaction ID\"  (the transaction's own ID)\n"
              "  type            4  \"Type\"\n"
              "  net             none\n"
              "  status          none\n"
              "  transaction ID  8  \"Transaction ID\"\n"
              "  balance impact  9  \"Balance Impact\"\n"
              "  time            2  \"Time\"\n"
              "  time zone       none: times are compared as written, no time zone tells the date "
              "order\n"
              "Date format: M/D/YYYY (decided by: the dates themselves)\n"
              "Decimal mark: point\n"
              "Row order: oldest first\n"
              "Currencies: EUR 3, USD 1\n"
              "Rows: 4; booked in EUR: 2; skipped: 1 in another currency, 1 memo (no effect on the "
              "balance), 0 shopping-cart detail (no fee or net of their own)\n");
    // Describing must not write the output that a conversion of custom.csv would create.
    EXPECT_FALSE(std::filesystem::exists(folder_.file("custom.txt")));
}

// Covers exports whose titles are made up, so that no title can be recognised. Columns must then
// be found by their values, by the family's fixed layout or, failing both, from the settings, and
// the description has to say which of these placed each one.
TEST_F(cli, describe_says_which_columns_the_values_found_and_which_the_settings_place)
{
    const std::string simple
        = folder_.write("simple.csv", made_up_header(data_file("families/simple_old.csv")));
    const CliRun result = run({ "--describe", simple });
    EXPECT_EQ(result.status, exit_converted) << result.err;
    // Keeps the part up to the column list; the date format and row counts that follow are not
    // what this test is about.
    const std::string columns = result.out.substr(0, result.out.find("Date format:"));
    EXPECT_EQ(columns,
        "File: " + simple
            + "\n"
              "Recognised: simple personal download (one Amount column), 10 columns, unknown "
              "language\n"
              "Columns: from the header's titles and the columns' values\n"
              "  date            1  \"Todu\"  (by its values)\n"
              "  name            4  \" Losu\"  (by its values)\n"
              "  currency        7  \" Kimmulkq\"  (by its values)\n"
              "  gross           8  \" Oseild\"  (by its values)  (the single amount column, read "
              "as gross)\n"
              "  fee             none: fees are zero\n"
              "  invoice         none\n"
              "  balance         10  \" Vonolku\"  (by its values)\n"
              "  address         none\n"
              "  reference       none\n"
              "  type            5  \" Dqfu\"  (by its values)\n"
              "  net             none\n"
              "  status          6  \" Hdodih\"  (where this family's fixed layout has it)\n"
              "  transaction ID  none\n"
              "  balance impact  none: rows without fee and net (shopping-cart details) are "
              "skipped\n"
              "  time            2  \" Drsu\"  (by its values)\n"
              "  time zone       3  \" Drsu Celu\"  (by its values)\n");

    // The old history download has no fixed layout: its values cannot tell the invoice number
    // or the address from other text.
    const std::string old
        = folder_.write("old.csv", made_up_header(data_file("families/old_history.csv")));
    // Invoice and address fall back to the configured columns 33 and 15, while the fee is still
    // found by its values. This shows that the source is chosen for each field, not for the file
    // as a whole.
    const CliRun old_result = run({ "--describe", old });
    EXPECT_EQ(old_result.status, exit_converted) << old_result.err;
    for (const char* line :
        { "  invoice         33  (from the settings: neither title nor values placed it)\n",
            "  address         15  (from the settings: neither title nor values placed it)\n",
            "  fee             9  \" Ruu\"  (by its values)\n" })
        EXPECT_NE(old_result.out.find(line), std::string::npos) << line << old_result.out;
}

// After Ann's 1,250.00, Dan's refund of 50.00 should leave 1,200.00, but the export says 1,199.00.
// The row is reported and the status is exit_balance_findings, yet the file is still written,
// since the user may want it while looking into the difference.
TEST_F(cli, recognised_columns_by_default_and_a_broken_balance_exits_with_4)
{
    const std::string csv = folder_.write("custom.csv", custom_export);
    const CliRun converted = run({ "--currency", "EUR", "--format", "unstructured", csv });
    EXPECT_EQ(converted.status, exit_balance_findings);
    EXPECT_EQ(converted.out,
        "Converted 2 records into 2 statements: " + folder_.file("custom.txt") + "\n");
    EXPECT_EQ(converted.err,
        "1 booked row does not follow from the balance before it (CSV line 5). The MT940 file "
        "was written; compare this row with PayPal.\n");
    // The closing balance is the one stated by the export, 1199,00, and not the 1200,00 that
    // adding up the amounts would give.
    EXPECT_NE(read_file(folder_.file("custom.txt")).find(":62F:C240202EUR000000001199,00\r\n"),
        std::string::npos);

    // A given column overrides its own recognised one; configured columns ignore the titles.
    const CliRun given
        = run({ "--currency", "USD", "--format", "unstructured", "--col-name", "4", csv });
    // Column 4 is the Type column, so the name printed for Cid becomes \"Payment\". The other
    // columns are still the recognised ones, and USD has a single row, so there is no balance
    // finding.
    EXPECT_EQ(given.status, exit_converted) << given.err;
    EXPECT_NE(read_file(folder_.file("custom.txt")).find("    Payment\r\n"), std::string::npos);
    const CliRun configured = run({ "--columns", "configured", "--currency", "USD", csv });
    EXPECT_EQ(configured.status, exit_bad_input);
    // With configured columns the numbers come from the settings, which do not fit this shorter
    // export. The first complaint is about the currency; a misfit of the date would have been
    // named before it.
    EXPECT_EQ(configured.err.rfind("Currency: ", 0), 0u) << configured.err;
    EXPECT_EQ(run({ "--columns", "titles", csv }).status, exit_usage);
}

// Covers the reading limits, which stop an input early instead of collecting it in memory: 1 MiB
// for a record and 1000 fields for a header. --layout meets the same limits, but only in the
// records it reads.
TEST_F(cli, files_that_are_no_export_and_an_unreadable_configuration)
{
    // A record of more than 1 MiB, or a header of more than 1000 fields, stops the reading at
    // once; the line is said and nothing is written.
    const std::string long_record = folder_.write("long.csv",
        kavrel::testing::export_header + "\r\n"
            + kavrel::testing::payment("31-01-2015", "A", "EUR", "1,00", "0,00", "1", "1,00")
            + "\r\n\"" + std::string(2 << 20, 'x') + "\"\r\n");
    const CliRun too_long = run({ long_record });
    EXPECT_EQ(too_long.status, exit_bad_input);
    EXPECT_NE(too_long.err.find("Line 3: a record longer than 1 MiB"), std::string::npos)
        << too_long.err;
    EXPECT_FALSE(std::filesystem::exists(folder_.file("long.txt")));

    // 1001 titles are one above the limit, and the comma after the last one opens another field.
    // The titles repeat \"Date\", so it is their number that matters and not their meaning.
    std::string wide_header;
    for (int i = 0; i < 1001; ++i)
        wide_header += "\"Date\",";
    const CliRun too_wide = run({ folder_.write("wide.csv", wide_header + "\r\n\"1\"\r\n") });
    EXPECT_EQ(too_wide.status, exit_bad_input);
    EXPECT_NE(too_wide.err.find("Line 1: the header has more than 1000 columns"), std::string::npos)
        << too_wide.err;
    // The layout check reads two records: a refused one among them is said too.
    const CliRun layout = run({ "--layout",
        folder_.write("long_first.csv",
            kavrel::testing::export_header + "\r\n\"" + std::string(2 << 20, 'x') + "\"\r\n") });
    EXPECT_EQ(layout.status, exit_bad_input);
    EXPECT_NE(layout.err.find("Line 2: a record longer than 1 MiB"), std::string::npos)
        << layout.err;
    // In long_record the overlong record is the third. --layout stops after the header and the
    // first row, does not reach it and therefore succeeds, unlike the input above, where it is the
    // second.
    EXPECT_EQ(run({ "--layout", long_record }).status, exit_converted);
}

TEST_F(cli, an_unreadable_configuration_is_said_and_the_defaults_convert)
{
    // ./Kavrel.cfg that is a folder: said on stderr, then the defaults convert.
    std::filesystem::create_directory(folder_.file("Kavrel.cfg"));
    // The options given still apply on top of the defaults, and the result is compared with the
    // stored descending file to show that the unreadable configuration changed nothing else.
    const CliRun with_folder
        = run({ "--invoice-prefix", "INVOICE", "--order", "descending", input_ });
    EXPECT_EQ(with_folder.status, exit_converted) << with_folder.err;
    // The notice goes to standard error although the conversion succeeds, so the user learns that
    // the stored settings were not applied.
    EXPECT_EQ(with_folder.err,
        "Kavrel.cfg cannot be read (Is a directory); the default settings are used\n");
    EXPECT_EQ(read_file(folder_.file("export.txt")), data_file("worked_example_descending.txt"));
    // Named with --config, it is a usage error.
    EXPECT_EQ(run({ "--config", "Kavrel.cfg", input_ }).status, exit_usage);
}

namespace {

// An English export of two days whose dates read both ways, in the zone given.
std::string two_march_days(const std::string& zone)
{
    // \"01/03/2026\" and \"02/03/2026\" are 1 and 2 March read day first, or 3 January and 3
    // February read month first. No number is above 12 and both readings ascend, so only the zone
    // or the user can decide between them.
    return "\"Date\",\"Time\",\"TimeZone\",\"Name\",\"Type\",\"Currency\",\"Gross\",\"Balance\","
           "\"Transaction ID\",\"Balance Impact\"\r\n"
           "\"01/03/2026\",\"10:00:00\",\""
        + zone
        + "\",\"Ann\",\"Payment\",\"EUR\",\"5.00\",\"5.00\",\"T1\",\"Credit\"\r\n"
          "\"02/03/2026\",\"10:00:00\",\""
        + zone + "\",\"Bob\",\"Payment\",\"EUR\",\"2.00\",\"7.00\",\"T2\",\"Credit\"\r\n";
}

} // namespace

// An order guessed wrongly would book rows in the wrong months, so the conversion stops and asks.
// The test goes through the ways out: choosing an order with --date-order, or a time zone in the
// file that settles it.
TEST_F(cli, dates_the_file_does_not_order_are_refused_until_an_order_is_chosen)
{
    // CET does not settle the order here, while GMT below does; apart from the zone the two inputs
    // are the same.
    const std::string csv = folder_.write("march.csv", two_march_days("CET"));
    const CliRun refused = run({ "--currency", "EUR", csv });
    EXPECT_EQ(refused.status, exit_bad_input);
    EXPECT_EQ(refused.err,
        "The order of day and month cannot be told from the file: the date \"01/03/2026\" in "
        "column \"Date\" on line 2 reads as DD/MM/YYYY or MM/DD/YYYY. Choose how the file writes "
        "its dates.\n"
        "Run again with --date-order dmy (day first), mdy (month first) or ymd (year first).\n");
    // The refusal must come before any output is created.
    EXPECT_FALSE(std::filesystem::exists(folder_.file("march.txt")));
    // Describing still works on such a file and shows both possible formats, with the option that
    // chooses between them.
    EXPECT_NE(run({ "--describe", csv })
                  .out.find("Date format: DD/MM/YYYY or MM/DD/YYYY (the "
                            "file does not tell; choose with --date-order "
                            "dmy|mdy|ymd)\n"),
        std::string::npos);

    // With dmy the second row is 2 March, so the closing balance is dated 260302. Its amount is
    // 5.00 + 2.00 = 7,00, and once the order is chosen nothing more is said about it.
    const CliRun chosen = run({ "--currency", "EUR", "--date-order", "dmy", csv });
    EXPECT_EQ(chosen.status, exit_converted) << chosen.err;
    EXPECT_EQ(chosen.err, "");
    EXPECT_NE(read_file(folder_.file("march.txt")).find(":62F:C260302EUR000000000007,00\r\n"),
        std::string::npos);
    // The same file accepts mdy as well; the description says that the format was chosen and not
    // found.
    EXPECT_NE(run({ "--describe", "--date-order", "mdy", csv })
                  .out.find("Date format: MM/DD/YYYY (chosen with --date-order)\n"),
        std::string::npos);

    // GMT settles the order as day first, so this export converts without the option and gives the
    // same closing line as the CET one did with dmy.
    const std::string british = folder_.write("british.csv", two_march_days("GMT"));
    EXPECT_NE(run({ "--describe", british })
                  .out.find("Date format: DD/MM/YYYY (decided by: time zone GMT)\n"),
        std::string::npos);
    EXPECT_EQ(run({ "--currency", "EUR", british }).status, exit_converted);
    EXPECT_NE(read_file(folder_.file("british.txt")).find(":62F:C260302EUR000000000007,00\r\n"),
        std::string::npos);

    const CliRun wrong = run({ "--date-order", "dym", csv });
    // A misspelt order is refused while the arguments are read, before the dates of the file
    // matter.
    EXPECT_EQ(wrong.status, exit_usage);
    EXPECT_EQ(
        wrong.err.rfind("kavrel-convert: --date-order takes dmy, mdy or ymd, not \"dym\"", 0), 0u)
        << wrong.err;
}

// A balance that cannot be checked is no failure: the file is written and the status stays
// exit_converted. The note on standard error keeps the user from taking the silence for a check
// that passed.
TEST_F(cli, balances_that_cannot_be_checked_are_said_on_stderr)
{
    struct Case {
        const char* what;
        std::string csv;
        std::string err;
    };
    // The titles shared by both inputs. The first case ends the header here, without a Balance
    // column; the second adds that column and leaves one value of it empty.
    const std::string header = "\"Date\",\"Time\",\"TimeZone\",\"Name\",\"Currency\",\"Gross\"";
    const Case cases[] = {
        { "no Balance column",
            header + "\r\n\"1/14/2024\",\"10:00:00\",\"PST\",\"Ann\",\"USD\",\"5.00\"\r\n",
            "No Balance column: opening balances start at 0.00 and are not checked.\n" },
        { "an empty Balance",
            header
                + ",\"Balance\"\r\n"
                  "\"1/14/2024\",\"10:00:00\",\"PST\",\"Ann\",\"USD\",\"5.00\",\"5.00\"\r\n"
                  "\"1/15/2024\",\"10:00:00\",\"PST\",\"Bob\",\"USD\",\"1.00\",\"\"\r\n"
                  "\"1/16/2024\",\"10:00:00\",\"PST\",\"Cid\",\"USD\",\"1.00\",\"7.00\"\r\n",
            "1 booked row has an empty Balance (CSV line 3): its balance follows from the rows "
            "before it, unchecked.\n" },
    };
    for (const Case& c : cases) {
        const CliRun result = run({ "--currency", "USD", folder_.write("unchecked.csv", c.csv) });
        EXPECT_EQ(result.status, exit_converted) << c.what;
        EXPECT_EQ(result.err, c.err) << c.what;
        EXPECT_TRUE(std::filesystem::exists(folder_.file("unchecked.txt"))) << c.what;
    }
}

namespace {

// An English activity export whose rows after the header are given, one a line.
std::string activity_export(const std::vector<std::string>& rows)
{
    // The columns are those of custom_export without its byte order mark, so the rows below can be
    // combined freely as long as they have nine values.
    std::string csv = "\"Date\",\"Time\",\"Name\",\"Type\",\"Currency\",\"Gross\",\"Balance\","
                      "\"Transaction ID\",\"Balance Impact\"\r\n";
    for (const std::string& row : rows)
        csv += row + "\r\n";
    return csv;
}

// Followed by eur_debit, this gives an EUR chain without a finding: 1,250.00 less 50.00 is the
// 1,200.00 stated there.
const std::string eur_credit = "\"1/14/2024\",\"10:00:00\",\"Ann\",\"Payment\",\"EUR\","
                               "\"1,250.00\",\"1,250.00\",\"T1\",\"Credit\"";
// The only USD row in most of the inputs below; its balance equals its amount, so the opening
// balance is 0.00.
const std::string usd_credit = "\"1/16/2024\",\"12:00:00\",\"Cid\",\"Payment\",\"USD\",\"7.00\","
                               "\"7.00\",\"T3\",\"Credit\"";
// Dated in February, so together with eur_credit it makes two monthly statements. Used without the
// January row it would make one.
const std::string eur_debit = "\"2/2/2024\",\"09:00:00\",\"Dan\",\"Refund\",\"EUR\",\"-50.00\","
                              "\"1,200.00\",\"T4\",\"Debit\"";

} // namespace

// --currency all runs a conversion for each currency in the file and puts the code into the
// output's name. The table fixes how the separate results are joined: one line of output for each
// file written, messages marked with their currency, and one exit status for the whole run.
TEST_F(cli, every_currency_goes_into_a_file_of_its_own)
{
    struct Case {
        // The input is given by this relative name, so that the messages hold short names such as
        // two_EUR.txt instead of the path of the temporary folder.
        const char* name; // of the CSV file, in the working folder
        std::string csv;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
        std::vector<std::string> written;
        // Names that a mistake would produce: the output without a code, the input's name despite
        // -o, or a file for a currency that had nothing to write.
        std::vector<std::string> not_written;
    };
    const std::string mismatch = "This column number might not match with the ones in the CSV file";
    // In \"custom\" EUR ends with a balance finding and USD without one, and the finding sets the
    // status. In \"lower\" the EUR file is written but the status is still exit_bad_input, because
    // a row was left out on account of its code. A blank currency, by contrast, is only noted.
    // Column 3 in \"misfit\" is the Name column.
    const Case cases[] = {
        { "two", activity_export({ eur_credit, usd_credit, eur_debit }), {}, exit_converted,
            "Converted 2 records into 2 statements: two_EUR.txt\n"
            "Converted 1 record into 1 statement: two_USD.txt\n",
            "", { "two_EUR.txt", "two_USD.txt" }, { "two.txt" } },
        { "named", activity_export({ eur_credit, usd_credit }), { "-o", "out.txt" }, exit_converted,
            "Converted 1 record into 1 statement: out_EUR.txt\n"
            "Converted 1 record into 1 statement: out_USD.txt\n",
            "", { "out_EUR.txt", "out_USD.txt" }, { "named_EUR.txt", "out.txt" } },
        // The worst status wins, and each finding is said after its currency.
        { "custom", custom_export, {}, exit_balance_findings,
            "Converted 2 records into 2 statements: custom_EUR.txt\n"
            "Converted 1 record into 1 statement: custom_USD.txt\n",
            "EUR: 1 booked row does not follow from the balance before it (CSV line 5). The MT940 "
            "file was written; compare this row with PayPal.\n",
            { "custom_EUR.txt", "custom_USD.txt" }, {} },
        // A currency of memo rows alone has nothing to write; the others still convert.
        { "memo",
            activity_export({ eur_credit,
                "\"1/15/2024\",\"11:00:00\",\"Bob\",\"Authorization\",\"USD\",\"-5.00\",\"0.00\","
                "\"T2\",\"Memo\"" }),
            {}, exit_converted, "Converted 1 record into 1 statement: memo_EUR.txt\n",
            "USD: No records found with the selected currency, check the column number and its "
            "contents. Rows per currency in the file: EUR 1, USD 1.\n",
            { "memo_EUR.txt" }, { "memo_USD.txt" } },
        // Without a currency column every row is in the configured currency.
        { "single",
            "\"Date\",\"Time\",\"Name\",\"Gross\",\"Balance\"\r\n"
            "\"1/14/2024\",\"10:00:00\",\"Ann\",\"5.00\",\"5.00\"\r\n",
            {}, exit_converted, "Converted 1 record into 1 statement: single_EUR.txt\n", "",
            { "single_EUR.txt" }, { "single.txt" } },
        // A misfit of the first row would be met by every currency: it is said once.
        { "misfit", activity_export({ eur_credit, usd_credit }), { "--col-gross", "3" },
            exit_bad_input, "", "EUR: Gross: " + mismatch + "\n", {},
            { "misfit_EUR.txt", "misfit_USD.txt" } },
        // A code that cannot be written would put rows into no file.
        { "lower",
            activity_export({ eur_credit,
                "\"1/16/2024\",\"12:00:00\",\"Cid\",\"Payment\",\"usd\",\"7.00\",\"7.00\",\"T3\","
                "\"Credit\"" }),
            {}, exit_bad_input, "Converted 1 record into 1 statement: lower_EUR.txt\n",
            "\"usd\": 1 row in a currency that is no code of three capitals A-Z; not converted\n",
            { "lower_EUR.txt" }, { "lower_usd.txt" } },
        // Rows without a currency are skipped, as a conversion of one currency skips them.
        { "blank",
            activity_export({ eur_credit,
                "\"1/16/2024\",\"12:00:00\",\"Cid\",\"Payment\",\"\",\"7.00\",\"7.00\",\"T3\","
                "\"Credit\"" }),
            {}, exit_converted, "Converted 1 record into 1 statement: blank_EUR.txt\n",
            "1 row without a currency is in no file\n", { "blank_EUR.txt" }, { "blank_.txt" } },
        { "stream", activity_export({ eur_credit }), { "-o", "-" }, exit_usage, "",
            "kavrel-convert: --currency all writes a file per currency and cannot write to "
            "standard output\nTry 'kavrel-convert --help' for more information.\n",
            {}, { "stream_EUR.txt" } },
    };
    for (const Case& c : cases) {
        const std::string csv = std::string(c.name) + ".csv";
        folder_.write(csv, c.csv);
        // The format is named so that the result does not hang on the default. The arguments of
        // the case come after these, and the input last.
        std::vector<std::string> args { "--currency", "all", "--format", "unstructured" };
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(csv);
        const CliRun result = run(args);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        // An empty string in the table is a check too: a run without findings must leave standard
        // error silent.
        EXPECT_EQ(result.err, c.err) << c.name;
        for (const std::string& file : c.written)
            EXPECT_TRUE(std::filesystem::exists(folder_.file(file))) << c.name << ' ' << file;
        for (const std::string& file : c.not_written)
            EXPECT_FALSE(std::filesystem::exists(folder_.file(file))) << c.name << ' ' << file;
    }
}

// The lines of the command line itself follow --language as the library's messages do.
TEST_F(cli, the_lines_of_the_command_line_are_in_the_language)
{
    // One good EUR row, one row with the code in small letters and two rows without a currency.
    // This brings up the singular and the plural in one run: one record, one row in \"usd\" and
    // two blank rows.
    const std::string export_csv = activity_export({ eur_credit,
        "\"1/16/2024\",\"12:00:00\",\"Cid\",\"Payment\",\"usd\",\"7.00\",\"7.00\",\"T3\","
        "\"Credit\"",
        "\"1/17/2024\",\"12:00:00\",\"Cid\",\"Payment\",\"\",\"7.00\",\"7.00\",\"T4\",\"Credit\"",
        "\"1/18/2024\",\"12:00:00\",\"Cid\",\"Payment\",\"\",\"7.00\",\"7.00\",\"T5\","
        "\"Credit\"" });
    folder_.write("mixed.csv", export_csv);
    const struct {
        const char* language;
        std::string out;
        std::string err;
    } cases[] = {
        { "pl", "Przekonwertowano 1 rekord na 1 wyciąg: mixed_EUR.txt\n",
            "„usd”: 1 wiersz w walucie, której kod nie składa się z trzech wielkich liter A-Z; nie "
            "przekonwertowano\n2 wiersze bez waluty nie trafiają do żadnego pliku\n" },
        { "de", "1 Datensatz in 1 Kontoauszug umgewandelt: mixed_EUR.txt\n",
            "„usd“: 1 Zeile in einer Währung, deren Code nicht aus drei Großbuchstaben A-Z "
            "besteht; nicht umgewandelt\n2 Zeilen ohne Währung stehen in keiner Datei\n" },
    };
    // Only the language differs between the cases. The status is exit_bad_input in both because of
    // the \"usd\" row, though the EUR file is written.
    for (const auto& c : cases) {
        const CliRun result = run({ "--currency", "all", "--format", "unstructured", "--language",
            c.language, "mixed.csv" });
        EXPECT_EQ(result.status, exit_bad_input) << c.language;
        EXPECT_EQ(result.out, c.out) << c.language;
        EXPECT_EQ(result.err, c.err) << c.language;
    }

    // Polish counts of 2 to 4 take their own form, 5 and more another.
    const CliRun three = run({ "--language", "5", "-o", "out.txt", input_ });
    EXPECT_EQ(three.status, exit_converted) << three.err;
    // Here 3 takes \"rekordy\" and 2 takes \"wyciągi\", against \"rekord\" and \"wyciąg\" for the
    // counts of 1 above.
    EXPECT_EQ(three.out, "Przekonwertowano 3 rekordy na 2 wyciągi: out.txt\n");

    // A file that cannot be written is said in the language, with the system's reason.
    const CliRun unwritable = run({ "--language", "fr", "-o", "no/folder/out.txt", input_ });
    // The status does not depend on the language, so a script can rely on it while the message
    // changes.
    EXPECT_EQ(unwritable.status, exit_bad_output);
    EXPECT_EQ(unwritable.err,
        "Impossible de créer le fichier « no/folder/out.txt » : Fichier ou dossier introuvable\n");
}

// Pairs each number with its code and checks that both lead to the same language. The USD request
// fails on the EUR export, which is a quick way to get a translated message without writing a
// file.
TEST_F(cli, a_language_is_chosen_by_its_number_or_its_code)
{
    const struct {
        const char* number;
        const char* code;
        const char* says;
    } languages[] = {
        { "1", "en", "No records found" },
        { "2", "nl", "Er is geen mutatie" },
        { "3", "de", "Keine Datensätze" },
        { "4", "fr", "Pas de documents" },
        { "5", "pl", "Nie znaleziono" },
        { "6", "it", "Nessun record" },
        { "7", "es", "No se han encontrado" },
    };
    for (const auto& language : languages)
        for (const char* named : { language.number, language.code }) {
            const CliRun result = run({ "--language", named, "--currency", "USD", input_ });
            EXPECT_EQ(result.status, exit_no_records) << named;
            // Only the beginning of the message is compared; it is enough to tell the seven
            // languages apart.
            EXPECT_EQ(result.err.rfind(language.says, 0), 0u) << named << ": " << result.err;
        }
    // Codes are matched exactly: capitals, a language's full name, an empty value and a trailing
    // blank are all refused instead of being corrected.
    for (const char* refused : { "EN", "english", "", "nl " }) {
        const CliRun result = run({ "--language", refused, input_ });
        EXPECT_EQ(result.status, exit_usage) << refused;
        EXPECT_EQ(result.err,
            "kavrel-convert: --language takes a number from 1 to 7 or a code (en, nl, de, fr, pl, "
            "it, es), not \""
                + std::string(refused) + "\"\nTry 'kavrel-convert --help' for more information.\n");
    }
}

// Compares each file of a combined run with one made by converting that currency by itself. The
// table test above checks names and messages; this one checks that the currencies do not mix in
// the contents.
TEST_F(cli, a_currency_file_holds_what_converting_that_currency_alone_writes)
{
    folder_.write("two.csv", activity_export({ eur_credit, usd_credit, eur_debit }));
    ASSERT_EQ(run({ "--currency", "all", "--invoice-prefix", "INVOICE", "two.csv" }).status,
        exit_converted);
    // The single conversion is sent to EUR.txt or USD.txt, names that differ from two_EUR.txt and
    // two_USD.txt, so neither run overwrites the file it is compared with. The invoice prefix has
    // to be the same in both.
    for (const std::string code : { "EUR", "USD" }) {
        const std::string alone = code + ".txt";
        ASSERT_EQ(run({ "--currency", code, "--invoice-prefix", "INVOICE", "-o", alone, "two.csv" })
                      .status,
            exit_converted)
            << code;
        EXPECT_EQ(read_file(folder_.file("two_" + code + ".txt")), read_file(folder_.file(alone)))
            << code;
    }
}

// The currencies succeed or fail one by one. A value that does not read stops the USD conversion
// alone, and the exit status still reports the failure after EUR has been written.
TEST_F(cli, a_currency_that_fails_leaves_its_earlier_file_and_the_others_convert)
{
    const std::string earlier = "earlier\r\n";
    // Stands for the result of an earlier run under the very name that the failing USD conversion
    // would use.
    folder_.write("two_USD.txt", earlier);
    folder_.write("two.csv",
        activity_export({ eur_credit,
            "\"1/16/2024\",\"12:00:00\",\"Cid\",\"Payment\",\"USD\",\"seven\",\"7.00\",\"T3\","
            "\"Credit\"" }));
    const CliRun result = run({ "--currency", "all", "two.csv" });
    EXPECT_EQ(result.status, exit_bad_input);
    EXPECT_EQ(result.out, "Converted 1 record into 1 statement: two_EUR.txt\n");
    EXPECT_EQ(
        result.err, "USD: Line 3: the value \"seven\" in column \"Gross\" is not an amount\n");
    // The failed conversion must not have replaced or emptied the earlier file, even though it had
    // a record in its currency to write.
    EXPECT_EQ(read_file(folder_.file("two_USD.txt")), earlier);
    EXPECT_NE(read_file(folder_.file("two_EUR.txt")).find("EUR"), std::string::npos);
}
