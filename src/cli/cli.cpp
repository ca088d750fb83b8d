/*
 * Runs a conversion from command-line arguments and turns what comes of it into text and an exit
 * status. The arguments are matched against the options table into a Request, whose queued
 * overrides are applied after the configuration file is read, so the command line wins. A usage
 * error found up to that point is thrown and caught in read_request; the later check of the
 * account number returns its message instead. The finished settings then go to one of three ends:
 * the layout, the description or a conversion. A conversion first checks and normalises the
 * account number, and its outcome is worded by Report, which also picks the status.
 */
#include "cli/cli.h"

#include "convert/currency_files.h"
#include "convert/export_conversion.h"
#include "convert/file_names.h"
#include "convert/outcome_messages.h"
#include "io/byte_stream.h"
#include "lang/catalogue.h"
#include "lang/io_messages.h"
#include "paypal/layout_check.h"
#include "settings/config_file.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace kavrel {

namespace {

    // Thrown by parse, the option readers and settings_for, and caught in read_request, which
    // prints the message and gives exit_usage. Nothing in run_cli catches it later, so a check
    // that runs after read_request has to return its message, as account_usage_error does.
    struct UsageError {
        std::string message;
    };

    // What the command line asks for, before it is applied to the settings.
    struct Request {
        // parse refuses a second input and read_request a missing one, so the functions that run
        // after read_request dereference this without testing it.
        std::optional<std::string> input;
        // Unset means a name derived from the input; "-" means standard output and is compared as
        // plain text in read_request and convert.
        std::optional<std::string> output;
        // Whether this is set matters beyond the path: a file named here must exist and be
        // readable, while the default one may be absent or unreadable.
        std::optional<std::string> config;
        // Kept out of the overrides because account_usage_error must still know whether the number
        // came from the command line or from the configuration file.
        std::optional<std::string> account;
        bool layout = false;
        bool describe = false;
        // Set anew by each --currency, so the last one decides: "all" followed by "USD" converts
        // USD alone. With "USD" followed by "all" the override for USD stays queued, and USD is
        // then the configured currency of the run.
        bool all_currencies = false;
        ColumnChoice choice;
        bool help = false;
        bool version = false;
        // Run in the order given once the configuration has been read, so the last of a repeated
        // option wins. They outlive parse, so what they capture must be held by value.
        std::vector<std::function<void(ConversionSettings&)>> overrides;

        void override_with(std::function<void(ConversionSettings&)> apply)
        {
            overrides.push_back(std::move(apply));
        }
    };

    // Exact, lower-case spellings; "DMY" is refused. An unknown value has no fallback, because the
    // order decides whether 03/04 is a day in March or in April.
    DateOrder date_order_option(const std::string& value)
    {
        if (value == "dmy")
            return DateOrder::day_month_year;
        if (value == "mdy")
            return DateOrder::month_day_year;
        if (value == "ymd")
            return DateOrder::year_month_day;
        throw UsageError { "--date-order takes dmy, mdy or ymd, not \"" + value + "\"" };
    }

    // Declared ahead because ReadOption takes an Option while Option holds a ReadOption.
    struct Option;
    using ReadOption = void (*)(Request&, const Option&, const std::string& value);

    // One command-line option: how it is written, what --help says of it, how it is read.
    struct Option {
        // Compared whole with the argument, dashes included. A name may stand in two entries when
        // one of them only adds help.
        std::string_view name;
        // This text also steers parsing: parse takes the next argument as a value when it is not
        // empty, and choice splits it at the bar. Rewording it for --help can change what the
        // option accepts.
        std::string_view argument; // empty for a switch
        // Lines parted by "\n"; empty when the option shares the help of the next one.
        std::string_view help;
        // A plain function pointer: the lambdas in the table must stay without captures to convert
        // to it.
        ReadOption read; // none for a line of help on another value of the option above
    };

    // An option whose argument lists two values, "first|second".
    std::int32_t choice(const Option& option, const std::string& value)
    {
        // For "monthly|daily" the bar is at 7, so first is "monthly" and second is "daily". The
        // split is at the first bar alone: with three values second would be the last two still
        // joined, which is why --output has a reader of its own.
        const std::size_t bar = option.argument.find('|');
        const std::string_view first = option.argument.substr(0, bar);
        const std::string_view second = option.argument.substr(bar + 1);
        if (value == first)
            return 0;
        if (value == second)
            return 1;
        throw UsageError { std::string(option.name) + " takes " + std::string(first) + " or "
            + std::string(second) + ", not \"" + value + "\"" };
    }

    void read_currency(Request& request, const Option&, const std::string& value)
    {
        // Lower case: "ALL" is the code of the Albanian lek.
        request.all_currencies = value == "all";
        // No override is queued for "all", so currency_code keeps what the configuration or an
        // earlier --currency gave it. That code is the one used for an export without a currency
        // column.
        if (request.all_currencies)
            return;
        // The code is written into every balance line: three capitals, nothing else.
        if (!currency_code_valid(value))
            throw UsageError { "--currency takes a code of three capitals A-Z, not \"" + value
                + "\"" };
        // Code and index are set in the same override so that they cannot name two different
        // currencies.
        request.override_with([value](ConversionSettings& s) {
            s.currency_code = value;
            s.currency_index = currency_position(value);
        });
    }

    // An option choosing one of two values of an int setting.
    template <std::int32_t ConversionSettings::*Field, std::int32_t First, std::int32_t Second>
    void read_either(Request& request, const Option& option, const std::string& value)
    {
        // The first value listed in the option's argument goes with First, the other with Second,
        // so the template arguments must follow the order of the help text. For --camt-version,
        // "08" makes choice return 1 and camt_version_08 is stored. An unlisted value throws here,
        // before anything is queued.
        const std::int32_t picked = choice(option, value) == 0 ? First : Second;
        request.override_with([picked](ConversionSettings& s) { s.*Field = picked; });
    }

    void read_output(Request& request, const Option&, const std::string& value)
    {
        // -1 marks a value not listed and relies on the output_ constants not being negative. A
        // new format needs a branch here, its name in the message below and its name in the
        // options table.
        const std::int32_t format = value == "mt940" ? output_mt940
            : value == "camt053"                     ? output_camt053
            : value == "ofx"                         ? output_ofx
                                                     : -1;
        if (format < 0)
            throw UsageError { "--output takes mt940, camt053 or ofx, not \"" + value + "\"" };
        request.override_with([format](ConversionSettings& s) { s.output_format = format; });
    }

    // A language by its number, as Kavrel.cfg stores it, or by its ISO 639 code.
    void read_language(Request& request, const Option&, const std::string& value)
    {
        // Both readings are tried, and the input fails in two ways: "xx" is neither a code nor a
        // number, while "9" is a number without a language and gets the shorter message further
        // down.
        const std::optional<Language> by_code = language_of_code(value);
        const auto number = whole_number(value);
        if (!by_code && !number)
            throw UsageError { "--language takes a number from 1 to "
                + std::to_string(language_count) + " or a code (en, nl, de, fr, pl, it, es), not \""
                + value + "\"" };
        // number can be dereferenced here: without a code, the check above has already thrown
        // unless there was a number.
        const std::optional<Language> language = by_code ? by_code : language_numbered(*number);
        if (!language)
            throw UsageError { "--language takes a number from 1 to "
                + std::to_string(language_count) + ", not \"" + value + "\"" };
        request.override_with([language](ConversionSettings& s) { s.language_index = *language; });
    }

    template <std::string ConversionSettings::*Field>
    void read_text(Request& request, const Option&, const std::string& value)
    {
        // The text is taken as it stands, an empty one included, so --invoice-prefix "" removes a
        // prefix set in the configuration file.
        request.override_with([value](ConversionSettings& s) { s.*Field = value; });
    }

    // Index: the column's place among the settings' column fields, as ColumnChoice counts them.
    template <std::int32_t ConversionSettings::*Field, std::size_t Index>
    void read_column(Request& request, const Option& option, const std::string& value)
    {
        const auto number = whole_number(value);
        if (!number)
            throw UsageError { std::string(option.name) + " takes a column number, not \"" + value
                + "\"" };
        // The number alone would not show that it came from the command line. This mark does,
        // which lets the option keep its column even when the header is recognised and the other
        // columns follow the titles. Index must therefore match the field given beside it in the
        // table.
        request.choice.given[Index] = true;
        request.override_with([number](ConversionSettings& s) { s.*Field = *number; });
    }

    using S = ConversionSettings;
    // In the order --help lists them.
    constexpr Option options[] {
        { "-o", "FILE",
            "output file (default: INPUT with its last three characters\n"
            "replaced by \"txt\"); - writes to standard output",
            [](Request& r, const Option&, const std::string& v) { r.output = v; } },
        { "--config", "FILE", "read the settings from FILE instead of ./Kavrel.cfg",
            [](Request& r, const Option&, const std::string& v) { r.config = v; } },
        { "--currency", "CODE", "currency whose transactions are converted (e.g. EUR)",
            read_currency },
        { "--currency", "all",
            "each currency of the export into its own file, named by putting\n"
            "_ and the code before the output's extension (history_USD.txt,\n"
            "history_EUR.txt); one line on standard output per file written.\n"
            "An export without a currency column is all in the configured\n"
            "currency and goes into that currency's file. Not with -o -",
            nullptr },
        { "--period", "monthly|daily", "one statement per month or per day",
            read_either<&S::statement_period, 0, 1> },
        { "--format", "structured|unstructured", "MT940 variant of the :86: lines",
            read_either<&S::mt940_format, 0, 1> },
        { "--order", "ascending|descending", "date order of the statements and entries",
            read_either<&S::date_order, 0, 1> },
        { "--output", "mt940|camt053|ofx",
            "the statement format: MT940, ISO 20022 camt.053 (XML) or OFX 1.0.2;\n"
            "the default output file ends in txt, xml or ofx",
            read_output },
        { "--camt-version", "02|08", "camt.053.001.02 (the default, read by most importers) or .08",
            read_either<&S::camt_version, camt_version_02, camt_version_08> },
        { "--dialect", "designed|standard",
            "designed: a :940: first line and no entry date in :61: lines;\n"
            "standard: no :940: line and the entry date in every :61: line,\n"
            "for readers that refuse the first or misread credits",
            read_either<&S::mt940_dialect, dialect_designed, dialect_standard> },
        { "--language", "1..7|CODE",
            "language of the messages and fee texts, by number or code:\n"
            "1 en English, 2 nl Nederlands, 3 de Deutsch, 4 fr Francais,\n"
            "5 pl Polski, 6 it Italiano, 7 es Espanol",
            read_language },
        { "--account", "TEXT",
            "account number: at most 10 digits (unstructured, padded with\n"
            "leading zeros) or 30 characters (structured); one the format\n"
            "cannot hold is refused",
            [](Request& r, const Option&, const std::string& v) { r.account = v; } },
        { "--invoice-prefix", "TEXT", "text before the invoice number",
            read_text<&S::invoice_prefix> },
        { "--sepa-credit", "TEXT", "SEPA transaction code of credits",
            read_text<&S::sepa_code_credit> },
        { "--sepa-debit", "TEXT", "SEPA transaction code of debits",
            read_text<&S::sepa_code_debit> },
        { "--col-date", "N", "", read_column<&S::col_date, 0> },
        { "--col-name", "N", "", read_column<&S::col_name, 1> },
        { "--col-currency", "N", "", read_column<&S::col_currency, 2> },
        { "--col-gross", "N", "", read_column<&S::col_gross, 3> },
        { "--col-fee", "N", "", read_column<&S::col_fee, 4> },
        { "--col-invoice", "N", "", read_column<&S::col_invoice, 5> },
        { "--col-balance", "N", "", read_column<&S::col_balance, 6> },
        { "--col-address", "N", "", read_column<&S::col_address, 7> },
        { "--col-reference", "N", "", read_column<&S::col_reference, 8> },
        { "--col-type", "N", "CSV column (counted from 1) of each value",
            read_column<&S::col_type, 9> },
        { "--columns", "recognised|configured",
            "take the columns from the export's header titles (the default;\n"
            "a header that is not recognised falls back to the configured\n"
            "columns) or from the settings; a --col-* option always overrides\n"
            "its own column",
            [](Request& r, const Option& o, const std::string& v) {
                // "recognised" stands first in the argument, so 0 means that the header titles are
                // used.
                r.choice.recognise = choice(o, v) == 0;
            } },
        { "--date-order", "dmy|mdy|ymd",
            "the order of day, month and year in the export's dates; without\n"
            "it the export's dates, their sequence, separators, time zones and\n"
            "currencies decide, and an export they do not decide is refused",
            [](Request& r, const Option&, const std::string& v) {
                // Stored in the ColumnChoice at once rather than queued: it is no setting, and the
                // conversion and the description receive it with request.choice.
                r.choice.date_order = date_order_option(v);
            } },
        { "--describe", "",
            "show what the export was recognised as (columns, date format and\n"
            "what decided it, decimal mark, row order, currencies, rows\n"
            "skipped) instead of converting",
            [](Request& r, const Option&, const std::string&) { r.describe = true; } },
        { "--layout", "",
            "show each column's number, header title and first data value\n"
            "instead of converting",
            [](Request& r, const Option&, const std::string&) { r.layout = true; } },
        { "--help", "", "show this text",
            [](Request& r, const Option&, const std::string&) { r.help = true; } },
        { "--version", "", "show the version",
            [](Request& r, const Option&, const std::string&) { r.version = true; } },
    };

    // Names must match in full, so "--period=daily" is unknown and the value has to be the next
    // argument. Entries without a reader are passed over: the help line for "--currency all" is
    // not found here, and both forms reach read_currency. parse turns nullptr into a usage error.
    const Option* find_option(std::string_view name)
    {
        if (name == "-h") // the short form, not listed
            name = "--help";
        for (const Option& option : options)
            if (option.name == name && option.read)
                return &option;
        return nullptr;
    }

    // The options' part of --help: name and argument, then the help from the 29th column on (on
    // a line of its own after a long name); options that share a help are listed before it.
    std::string options_help()
    {
        // Counted from zero: 28 characters come before the help, which starts in the 29th.
        constexpr std::size_t help_column = 28;
        constexpr std::size_t line_width = 88;
        std::string text;
        // Two blanks alone mean that no option is waiting on this line; the size test in the loop
        // depends on that.
        std::string line = "  ";
        for (const Option& option : options) {
            const std::string item = std::string(option.name)
                + (option.argument.empty() ? "" : " " + std::string(option.argument));
            // True only after an option with an empty help, whose name is still waiting in line.
            // The new item then needs a comma, and one more place for the blank. In the --col-*
            // list the line is 75 characters long after the comma behind --col-fee N; the blank
            // and "--col-invoice N" would make it 91, so that item starts a new line.
            if (line.size() > 2) {
                line += ',';
                if (line.size() + 1 + item.size() > line_width) {
                    text += line + '\n';
                    line = "  ";
                } else {
                    line += ' ';
                }
            }
            line += item;
            // The item stays in line and is printed together with the next option that has a help.
            // The last entry of the table therefore needs a help of its own, or its name would not
            // be printed.
            if (option.help.empty())
                continue;
            text += line;
            // At least two blanks must part the name from its help. "  --currency CODE" is 17 long
            // and gets 11 blanks; "  --output mt940|camt053|ofx" is 28 long, so its help moves to
            // the next line. The test also keeps the unsigned subtraction from wrapping round.
            if (line.size() + 2 <= help_column)
                text += std::string(help_column - line.size(), ' ');
            else
                text += '\n' + std::string(help_column, ' ');
            for (std::size_t at = 0;;) {
                const std::size_t end = option.help.find('\n', at);
                // On the last piece end is npos, which makes the length far too large; substr cuts
                // it to what is left.
                text += option.help.substr(at, end - at);
                text += '\n';
                if (end == std::string_view::npos)
                    break;
                text += std::string(help_column, ' ');
                at = end + 1;
            }
            line = "  ";
        }
        return text;
    }

    std::string usage_text()
    {
        // The options come from the table, but the exit statuses are written out by hand: a change
        // in Report::conversion, worse_status or the exit constants has to be repeated in this
        // text.
        return R"(Usage: kavrel-convert [options] INPUT.csv

Converts a PayPal CSV export ("history of all activities") into a statement file: MT940, or
camt.053 or OFX with --output.
The settings are those of the window: read from Kavrel.cfg in the working directory when it
exists, else the default settings; the options below override them.

)" + options_help()
            + R"(
Exit status: 0 converted, 1 no record of the currency, 2 input cannot be opened, its
columns do not fit, a value does not read or the order of its dates cannot be told, 3 output
cannot be written, 4 converted but some rows do not follow from the balance before them, 64
usage error or an account number the format cannot hold. With status 1 nothing is written: an
earlier output file stays as it was. With --currency all the status is the worst of the
currencies' in the order 2, 3, 4, 0; it is 1 only when no currency had a record to write.
)";
    }

    Request parse(const std::vector<std::string>& args)
    {
        Request request;
        // Set by "--"; from then on each argument is an input name, which lets a file whose name
        // begins with a dash be converted.
        bool options_ended = false;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            // An empty argument and a lone "-" count as input names too. The "-" of "-o -" does
            // not get here, because the option has already taken it as its value.
            if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
                if (request.input)
                    throw UsageError { "only one input file can be converted at a time" };
                request.input = arg;
                continue;
            }
            if (arg == "--") {
                options_ended = true;
                continue;
            }
            const Option* option = find_option(arg);
            if (!option)
                throw UsageError { "unknown option " + arg };
            std::string value;
            if (!option->argument.empty()) {
                if (i + 1 >= args.size())
                    throw UsageError { arg + " needs a value" };
                // Taken whatever it looks like: "-o --help" writes to a file named --help.
                // Advancing i keeps the loop from reading the value again as an input or an
                // option.
                value = args[++i];
            }
            option->read(request, *option, value);
        }
        return request;
    }

    // The settings the window would have after starting with the configuration file, with the
    // command line's overrides applied as if typed into the window.
    ConversionSettings settings_for(const Request& request, std::vector<std::string>& notes)
    {
        const std::string path = request.config.value_or(config_file_name);
        auto lines = read_config_lines(path);
        // The result has three states: an error when the file cannot be read, an empty optional
        // when there is none, and otherwise its lines. Only for a file named with --config are the
        // first two usage errors.
        if (!lines && request.config)
            throw UsageError { "cannot read the configuration file \"" + path
                + "\": " + lines.error().reason };
        // lines holds a value whenever the second test runs, since a failed read of a file named
        // with --config has thrown just before.
        if (request.config && !*lines)
            throw UsageError { "there is no configuration file \"" + path + "\"" };
        // ./Kavrel.cfg that cannot be read is said, as the window does, and the defaults used.
        ConversionSettings settings = settings_after_start(lines ? *lines : std::nullopt);
        // Worded before the overrides run, so in the language of the start settings even when
        // --language asks for another.
        if (!lines)
            notes.push_back(config_error_message(lines.error(), settings.language_index));
        // The order matters: these must follow settings_after_start, which would otherwise replace
        // what the command line set.
        for (const auto& apply : request.overrides)
            apply(settings);
        // Normalised only once it is known to fit the format: see account_usage_error.
        if (request.account)
            settings.account_number = *request.account;
        return settings;
    }

    // Why the account number cannot go into the statements, for a usage error; nullopt when it
    // fits the format, which then normalises it as the window does.
    std::optional<std::string> account_usage_error(
        const Request& request, ConversionSettings& settings)
    {
        // A reference, not a copy: it names the field that the fitting case assigns, while the
        // messages below quote the number still unchanged.
        const std::string& account = settings.account_number;
        // Checked against the MT940 format whatever output_format is, so a number too long for the
        // unstructured format stops a conversion to camt.053 or OFX as well.
        const auto misfit = account_misfit(account, settings.mt940_format);
        if (!misfit) {
            settings.account_number = normalize_account_number(account, settings.mt940_format);
            return std::nullopt;
        }
        // Names the file when the number came from the configuration, so that the user knows where
        // to look; a number typed with --account needs no such hint.
        const std::string source = request.account
            ? std::string()
            : " (from " + request.config.value_or(config_file_name) + ")";
        switch (*misfit) {
        case AccountMisfit::no_format:
            return "no MT940 format is chosen; use --format structured or --format unstructured";
        case AccountMisfit::empty:
            return "the account number" + source + " is empty; give one with --account";
        // Leaves the switch because the wording depends on the format: structured is limited to 30
        // characters, unstructured to 10 digits.
        case AccountMisfit::beyond_format:
            break;
        }
        if (settings.mt940_format == format_structured)
            return "the account number \"" + account + "\"" + source
                + " does not fit the structured format, which holds at most 30 characters on one "
                  "line; give a shorter one with --account (an IBAN without blanks)";
        return "the account number \"" + account + "\"" + source
            + " does not fit the unstructured format, which holds at most 10 digits (it would be "
              "written as "
            + normalize_account_number(account, format_unstructured)
            + "); use --format structured for an IBAN, or give the number in digits alone";
    }

    // The name listed for value, or otherwise for a value not listed.
    template <class Enum>
    std::string_view name_in(Enum value,
        std::initializer_list<std::pair<Enum, std::string_view>> names, std::string_view otherwise)
    {
        // The first match wins. The views returned must outlive the list, which is gone after the
        // call; that holds because the callers pass string literals.
        for (const auto& [listed, name] : names)
            if (listed == value)
                return name;
        return otherwise;
    }

    std::string_view order_name(RowOrder order)
    {
        // A value not listed gets the last text, so a new RowOrder needs a line here or it is
        // shown as unknown.
        return name_in(order,
            { { RowOrder::newest_first, "newest first" },
                { RowOrder::oldest_first, "oldest first" } },
            "unknown (one date only)");
    }

    std::string_view mark_name(DecimalMark mark)
    {
        return name_in(mark, { { DecimalMark::comma, "comma" }, { DecimalMark::point, "point" } },
            "none seen (amounts without decimals)");
    }

    // What a missing column means for the conversion.
    std::string_view found_by_note(ExportColumn::FoundBy found_by)
    {
        // The texts begin with two blanks because print_description appends them straight after
        // the quoted title. A column found by its title gets no note, as the title itself shows
        // how it was found.
        switch (found_by) {
        case ExportColumn::FoundBy::values:
            return "  (by its values)";
        case ExportColumn::FoundBy::position:
            return "  (where this family's fixed layout has it)";
        case ExportColumn::FoundBy::title:
            break;
        }
        return "";
    }

    std::string_view absence(ExportValue value)
    {
        // Each listed text says what the conversion does without the column, so a change of that
        // behaviour must be repeated here. A value not listed reads just "none".
        return name_in(value,
            { { ExportValue::currency, "none: every row is in the chosen currency" },
                { ExportValue::fee, "none: fees are zero" },
                { ExportValue::balance,
                    "none: the first opening balance is 0 and balances are not checked" },
                { ExportValue::balance_impact,
                    "none: rows without fee and net (shopping-cart details) are skipped" },
                { ExportValue::time, "none: rows of one date keep the file's order" },
                { ExportValue::time_zone,
                    "none: times are compared as written, no time zone tells the date order" } },
            "none");
    }

    // What fixed the date form, e.g. "decided by: time zone CET".
    std::string date_evidence_note(const ExportReading& reading)
    {
        // Used in three cases only: separator, time zone and currency. The other kinds of evidence
        // need no detail.
        const std::string& detail = reading.date_evidence_detail;
        switch (reading.date_evidence) {
        case DateEvidence::none:
            return "no date read";
        case DateEvidence::chosen:
            return "chosen with --date-order";
        case DateEvidence::dates:
            return "decided by: the dates themselves";
        case DateEvidence::sequence:
            return "decided by: the date sequence, which runs one way in this order only";
        case DateEvidence::separator:
            return "decided by: separator \"" + detail + "\"";
        case DateEvidence::time_zone:
            return "decided by: time zone " + detail;
        case DateEvidence::currency:
            return "decided by: currency " + detail;
        case DateEvidence::undecided:
            break;
        }
        return "the file does not tell; choose with --date-order dmy|mdy|ymd";
    }

    void print_description(const ExportReading& reading, const ConversionSettings& settings,
        const std::string& input_file_name, std::ostream& out)
    {
        const ExportLayout& layout = reading.layout;
        out << "File: " << input_file_name << '\n';
        // The description is in English whatever language the settings name: its own words are
        // literals, and the calls that word something in a given language get language_english.
        // The language shown is that of the export.
        if (layout.recognised())
            out << "Recognised: " << family_name(layout.family) << ", " << layout.column_count
                << " columns, " << language_name(layout.language) << '\n';
        else
            out << recognition_line(reading, language_english) << '\n';
        // One column placed other than by its title is enough to change the heading below, and it
        // also allows the note on columns that come from the settings.
        const bool found_by_values = std::any_of(
            layout.columns.begin(), layout.columns.end(), [](const ExportColumn& found) {
                return found.found_by != ExportColumn::FoundBy::title;
            });
        out << "Columns: "
            << (!reading.columns_recognised ? "from the settings (column boxes, --col-*)"
                       : found_by_values    ? "from the header's titles and the columns' values"
                                            : "from the header's titles")
            << '\n';
        // The same index is cast to ExportValue and used in both column lists, so all three must
        // keep the same order.
        for (std::size_t i = 0; i < export_value_count; ++i) {
            const auto value = static_cast<ExportValue>(i);
            // The column the conversion uses, which may differ from the one recognition found in
            // layout.columns.
            const std::int32_t column = reading.columns[i];
            out << "  " << value_name(value);
            // Fills the name up to 16 places to align the numbers: one of 5 characters gets 11
            // blanks, one of 16 or more gets none.
            for (std::size_t pad = value_name(value).size(); pad < 16; ++pad)
                out << ' ';
            // Columns count from 1, so anything lower stands for no column.
            if (column < 1) {
                out << absence(value) << '\n';
                continue;
            }
            out << column;
            const auto& title = layout.columns[i];
            // The title belongs to the column found in the header. If that is 8 and --col-gross
            // says 10, the two differ and the title is left out, since it would describe the wrong
            // column.
            if (title.column == column)
                out << "  \"" << title.title << '"' << found_by_note(title.found_by);
            else if (found_by_values)
                out << "  (from the settings: neither title nor values placed it)";
            if (value == ExportValue::gross
                && (layout.family == ExportFamily::simple
                    || layout.family == ExportFamily::personal))
                out << "  (the single amount column, read as gross)";
            if (value == ExportValue::reference)
                out << "  (the transaction's own ID)";
            out << '\n';
        }
        // An undecided order has no single date form to describe, so the text for it comes from
        // recognition_date_form, and the note after it names the option that settles it.
        const bool undecided = reading.date_evidence == DateEvidence::undecided;
        out << "Date format: "
            << (undecided ? recognition_date_form(reading, language_english)
                          : describe_date_form(reading.date_form))
            << " (" << date_evidence_note(reading) << ")\n";
        out << "Decimal mark: " << mark_name(reading.decimal_mark) << '\n';
        out << "Row order: " << order_name(reading.row_order) << '\n';
        out << "Currencies:";
        if (reading.currencies.empty())
            out << " no currency column";
        // The first entry follows the colon with a blank, later ones with a comma, as in
        // "Currencies: EUR 120, USD 7".
        for (std::size_t i = 0; i < reading.currencies.size(); ++i)
            out << (i ? ", " : " ") << reading.currencies[i].code << ' '
                << reading.currencies[i].rows;
        out << '\n';
        out << "Rows: " << reading.rows << "; booked in " << settings.currency_code << ": "
            << reading.booked << "; skipped: " << reading.skipped.other_currency
            << " in another currency, " << reading.skipped.memo
            << " memo (no effect on the balance), " << reading.skipped.cart_item
            << " shopping-cart detail (no fee or net of their own)\n";
    }

    constexpr std::string_view standard_output_name = "standard output";

    // Standard output as the conversion's sink; remembers the first failure.
    class StreamSink final : public ByteSink {
    public:
        // Keeps a reference, so the stream must outlive the sink.
        explicit StreamSink(std::ostream& out)
            : out_(out)
        {
        }
        void write(std::string_view bytes) override
        {
            // Nothing more is sent after a failure, so the output has no gap followed by later
            // bytes, and the number of the first failure is kept.
            if (error_number_ != 0)
                return;
            // Cleared because a successful call does not reset errno: a value left by some earlier
            // call would be reported as the reason for this failure.
            errno = 0;
            out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            note_failure();
        }
        bool failed() const override { return error_number_ != 0; }
        // The errno of the first failed write or flush, 0 when all went out.
        int flush()
        {
            // Bytes still in the stream's buffer may fail only now, on a full disk for example, so
            // a run of good writes does not yet prove that all went out.
            if (error_number_ == 0) {
                errno = 0;
                out_.flush();
                note_failure();
            }
            return error_number_;
        }

    private:
        void note_failure()
        {
            // The stream tells that it failed but not why. errno is used when the system set it;
            // otherwise EIO stands in, so that a failure is not stored as 0, which means success.
            if (!out_)
                error_number_ = errno != 0 ? errno : EIO;
        }
        std::ostream& out_;
        int error_number_ = 0;
    };

    // convert_export_file for "-o -". The statements go out as they are made: there is no file
    // to replace, so a conversion that stops at a value that does not read has sent those before.
    ConversionOutcome convert_to_stream(const std::string& input_file_name, std::ostream& out,
        const ConversionSettings& settings, const MessageTexts& texts, const ColumnChoice& choice)
    {
        ConversionOutcome outcome;
        // Opened once just to see whether it can be, so that a missing input is reported before
        // anything is sent. probe ends with this if, before the conversion opens the file for
        // itself.
        if (auto probe = FileSource::open(input_file_name); !probe) {
            outcome.error = probe.error();
            return outcome;
        }
        StreamSink sink(out);
        outcome = convert_export(file_opener(input_file_name), sink, settings, texts, choice);
        // Flushed only when statements were written and no error came first, so an earlier error
        // is not replaced. A flush that fails becomes the outcome's error, and Report then prints
        // no "Converted" line.
        if (!outcome.error && outcome.written) {
            if (const int error_number = sink.flush(); error_number != 0)
                outcome.error = io_error(IoError::Kind::write, {}, error_number);
        }
        // An error raised on a stream has no path of its own; without one the message could not
        // say whether the input or the output failed.
        if (outcome.error && outcome.error->path.empty())
            outcome.error->path = outcome.error->kind == IoError::Kind::read
                ? input_file_name
                : std::string(standard_output_name);
        return outcome;
    }

    // A file error in the language; English keeps the system's own wording of the reason.
    std::string said(const IoError& error, Language language)
    {
        return language == language_english ? describe(error) : describe(error, language);
    }

    // The window's message for an input that cannot be read; the system's reason follows unless
    // the file is simply not there, which that message already says.
    void report_input_error(
        const IoError& error, const MessageTexts& texts, Language language, std::ostream& err)
    {
        // A file that opens but does not read (its encoding, say) is there: only the reason.
        if (error.kind == IoError::Kind::open_input)
            err << texts.msg_no_input_file << '\n';
        if (error.error_number != ENOENT)
            err << said(error, language) << '\n';
    }

    // Says what conversions gave, on the streams of the command line.
    struct Report {
        // Holds references to the request, the texts and the stream, so a Report must not outlive
        // the function that builds it.
        const Request& request;
        const MessageTexts& texts;
        Language language;
        std::ostream& err;

        // A text with plural forms for count, count in its place.
        std::string counted(Text text, std::uint64_t count) const
        {
            // The plural form is chosen by count before the number is put in, because languages
            // differ in which counts share a form.
            return fill_placeholders(
                translated_plural(text, count, language), { { "{n}", std::to_string(count) } });
        }

        // The lines for one conversion into output_file_name, each on err after prefix but the
        // "Converted" line, which goes to converted; returns its exit status. The recognition
        // line, of the whole file, without the prefix and only when asked for.
        int conversion(const ConversionOutcome& outcome, const std::string& output_file_name,
            std::ostream& converted, std::string_view prefix, bool recognition) const
        {
            // The tests run from the most basic failure to success, and each failing one returns.
            // The results further down are read only once the file was read, its columns fitted
            // and its records were found.
            if (outcome.error) {
                if (outcome.error->kind == IoError::Kind::open_input) {
                    report_input_error(*outcome.error, texts, language, err);
                    return exit_bad_input;
                }
                err << prefix << said(*outcome.error, language) << '\n';
                // A read error blames the input; any kind but open_input and read counts as the
                // output's.
                return outcome.error->kind == IoError::Kind::read ? exit_bad_input
                                                                  : exit_bad_output;
            }
            // Said only when recognition was wanted and failed: with --columns configured the
            // settings' columns are what the user asked for.
            if (recognition && request.choice.recognise && !outcome.reading.columns_recognised)
                err << recognition_line(outcome.reading, language) << '\n';
            // Each misfit is printed and none returns, so that the user sees all of them in one
            // run.
            for (const Misfit misfit : outcome.misfits)
                err << prefix << misfit_message(misfit, texts) << '\n';
            if (outcome.problem) {
                err << prefix << problem_message(*outcome.problem, outcome.reading, language)
                    << '\n';
                // An undecided date order can be settled from the command line, so a further line
                // points to the option.
                if (outcome.problem->kind == InputProblem::Kind::date_order)
                    err << prefix << date_order_option_line(language) << '\n';
                return exit_bad_input;
            }
            // Silent, because any misfits have been listed above.
            if (!outcome.pre_test_passed)
                return exit_bad_input;
            if (!outcome.result.records_found) {
                err << prefix << no_records_message(texts, outcome.reading.currencies, language)
                    << '\n';
                return exit_no_records;
            }
            const std::uint64_t taken = outcome.result.records_taken;
            const std::uint64_t statements = outcome.result.statements;
            // The two counts are worded separately and then inserted, so each takes its own plural
            // form, as in 12 records into 1 statement.
            converted << fill_placeholders(
                translated("Converted {records} into {statements}: {path}", language),
                { { "{records}", counted("{n} record", taken) },
                    { "{statements}", counted("{n} statement", statements) },
                    { "{path}", output_file_name } })
                      << '\n';
            // Only a notice: balances that could not be checked leave the status as it is.
            if (const std::string unchecked
                = unchecked_balances_message(outcome.unchecked, language);
                !unchecked.empty())
                err << prefix << unchecked << '\n';
            // Comes after the "Converted" line because the statements have been written all the
            // same; the status alone tells a script that some balances do not follow.
            if (outcome.balance.count > 0) {
                err << prefix << balance_message(outcome.balance, language) << '\n';
                return exit_balance_findings;
            }
            return exit_converted;
        }
    };

    // The worse of two currencies' statuses: a file or value that failed, then balance findings,
    // then success; no record of a currency only when no other had one either.
    int worse_status(int first, int second)
    {
        // The numbers of the statuses are not in order of gravity: balance findings are 4 but
        // weigh less than an output failure, which is 3, and no records is 1 but weighs less than
        // success, which is 0. Hence a rank for each.
        const auto rank = [](int status) {
            switch (status) {
            case exit_no_records:
                return 0;
            case exit_converted:
                return 1;
            case exit_balance_findings:
                return 2;
            case exit_bad_output:
                return 3;
            default:
                // exit_bad_input ends here, and so would a status not listed, which then counts
                // among the worst.
                return 4;
            }
        };
        return rank(second) > rank(first) ? second : first;
    }

    // --currency all: one file per currency of the export, each said as a single conversion is,
    // the lines on standard error after the currency's code.
    int convert_each(const std::string& input_file_name, const std::string& output_file_name,
        const ConversionSettings& settings, const MessageTexts& texts, const Request& request,
        std::ostream& out, std::ostream& err)
    {
        // Converts all currencies before anything is printed. output_file_name is the pattern from
        // which each file's name is made.
        const EachCurrencyOutcome each = convert_each_currency(
            input_file_name, output_file_name, settings, texts, request.choice);
        // An error of the run as a whole ends it with exit_bad_input and no line per currency; the
        // failure of a single currency is in its own outcome and is handled in the loop.
        if (each.error) {
            if (each.error->kind == IoError::Kind::open_input)
                report_input_error(*each.error, texts, settings.language_index, err);
            else
                err << said(*each.error, settings.language_index) << '\n';
            return exit_bad_input;
        }
        const Report report { request, texts, settings.language_index, err };
        // The lowest rank, so the status of any currency that had records replaces it.
        int status = exit_no_records;
        bool first = true; // no conversion has been said yet
        for (const CurrencyConversion& conversion : each.conversions) {
            const std::string prefix = conversion.code + ": ";
            // An empty file name marks rows that were not converted; the code then tells which of
            // two reasons applies.
            if (conversion.output_file_name.empty()) {
                // Rows with an empty currency are skipped as a conversion of one currency skips
                // them; any other code would be booked into a file of a name it cannot have.
                if (conversion.code.empty()) {
                    err << report.counted(
                        "{n} row without a currency is in no file", conversion.rows)
                        << '\n';
                    // The status stays as it is: rows without a currency are reported but are not
                    // a failure.
                    continue;
                }
                err << fill_placeholders(
                    translated_plural("\"{code}\": {n} row in a currency that is no code of three "
                                      "capitals A-Z; not converted",
                        conversion.rows, settings.language_index),
                    { { "{code}", conversion.code }, { "{n}", std::to_string(conversion.rows) } })
                    << '\n';
                // Makes the whole run end as bad input, yet the loop goes on, so the remaining
                // currencies are still reported.
                status = worse_status(status, exit_bad_input);
                continue;
            }
            // first lets the recognition line through for one currency only, since it concerns the
            // whole file and would otherwise be repeated for each.
            status = worse_status(status,
                report.conversion(
                    conversion.outcome, conversion.output_file_name, out, prefix, first));
            first = false;
        }
        // Reached when no currency was reported and none was refused, for example when the export
        // has only rows without a currency. After a refused code the status differs, and the
        // reason has already been printed.
        if (first && status == exit_no_records)
            err << no_records_message(texts, each.reading.currencies, settings.language_index)
                << '\n';
        return status;
    }

    void print_layout(const LayoutRows& rows, std::ostream& out)
    {
        // The longer of the two rows sets the count, so nothing is cut off: with 3 titles and 5
        // data values, the last two lines have an empty title. The number printed is k + 1, the
        // one the --col-* options take.
        const std::size_t columns = std::max(rows.header.size(), rows.data.size());
        for (std::size_t k = 0; k < columns; ++k) {
            out << (k + 1) << '\t' << (k < rows.header.size() ? rows.header[k] : std::string())
                << '\t' << (k < rows.data.size() ? rows.data[k] : std::string()) << '\n';
        }
    }

    void report_usage_error(std::string_view message, std::ostream& err)
    {
        err << "kavrel-convert: " << message
            << "\nTry 'kavrel-convert --help' for more information.\n";
    }

    // The request and its settings; a status when the command ends here (help, version, a
    // usage error).
    std::optional<int> read_request(const std::vector<std::string>& args, Request& request,
        ConversionSettings& settings, std::ostream& out, std::ostream& err)
    {
        // Covers parsing, the checks and the settings, so any usage error among them ends in one
        // message and exit_usage. request and settings are complete only when nullopt is returned.
        try {
            request = parse(args);
            // Tested after the whole line is parsed, so an unknown option beside --help is still a
            // usage error. Help goes before the version, and neither needs an input or reads the
            // configuration file.
            if (request.help) {
                out << usage_text();
                return exit_converted;
            }
            if (request.version) {
                out << "kavrel-convert " << KAVREL_VERSION << '\n';
                return exit_converted;
            }
            if (!request.input)
                throw UsageError { "no input file given" };
            // An unset output does not equal "-", so this holds only when -o - was given. It has
            // to be refused here, as convert does not test for the pair again.
            if (request.all_currencies && request.output == "-")
                throw UsageError {
                    "--currency all writes a file per currency and cannot write to standard output"
                };
            std::vector<std::string> notes;
            settings = settings_for(request, notes);
            for (const std::string& note : notes)
                err << note << '\n';
        } catch (const UsageError& error) {
            report_usage_error(error.message, err);
            return exit_usage;
        }
        return std::nullopt;
    }

    int show_layout(const std::string& input_file_name, const ConversionSettings& settings,
        const MessageTexts& texts, std::ostream& out, std::ostream& err)
    {
        const auto rows = layout_check(input_file_name);
        if (!rows) {
            report_input_error(rows.error(), texts, settings.language_index, err);
            return exit_bad_input;
        }
        // A refused record means no export: say where, as the conversion does.
        if (const auto problem = layout_problem(*rows, file_opener(input_file_name))) {
            // No export has been read on this path, so the message gets an empty reading.
            err << problem_message(*problem, ExportReading {}, settings.language_index) << '\n';
            return exit_bad_input;
        }
        print_layout(*rows, out);
        return exit_converted;
    }

    int show_description(const Request& request, const ConversionSettings& settings,
        const MessageTexts& texts, std::ostream& out, std::ostream& err)
    {
        const auto reading
            = read_export(file_opener(*request.input), settings, request.choice, true);
        if (!reading) {
            report_input_error(reading.error(), texts, settings.language_index, err);
            return exit_bad_input;
        }
        // An export whose date order is undecided is still described and gives success; the date
        // line says that the file does not tell.
        print_description(*reading, settings, *request.input, out);
        return exit_converted;
    }

    int convert(const Request& request, ConversionSettings& settings, const MessageTexts& texts,
        std::ostream& out, std::ostream& err)
    {
        // Has to come first: besides checking, it normalises the number in settings, which is why
        // they are not const here, and the conversion must see the normalised one. A misfit ends
        // here before the input is opened or an output file is touched.
        if (const auto account_error = account_usage_error(request, settings)) {
            report_usage_error(*account_error, err);
            return exit_usage;
        }
        const std::string& input_file_name = *request.input;
        const bool to_standard_output = request.output == "-";
        // For standard output this is just a name for the messages. Otherwise the value of -o is
        // used as given, and only a derived name takes its extension from the output format, so
        // --output does not change a name the user typed.
        const std::string output_file_name = to_standard_output
            ? std::string(standard_output_name)
            : request.output.value_or(
                output_file_name_for(input_file_name, output_extension(settings.output_format)));
        // Standard output cannot be meant here, as read_request has refused that pair.
        if (request.all_currencies)
            return convert_each(
                input_file_name, output_file_name, settings, texts, request, out, err);
        const ConversionOutcome outcome = to_standard_output
            ? convert_to_stream(input_file_name, out, settings, texts, request.choice)
            : convert_export_file(
                input_file_name, output_file_name, settings, texts, request.choice);
        const Report report { request, texts, settings.language_index, err };
        // With "-o -" standard output holds the statements alone.
        return report.conversion(
            outcome, output_file_name, to_standard_output ? err : out, {}, true);
    }

} // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Request request;
    ConversionSettings settings;
    // A status, even that of success after --help, ends the command; settings must not be used
    // then.
    if (const auto status = read_request(args, request, settings, out, err))
        return *status;
    // Built after the settings are final, because --language may have changed the language.
    const MessageTexts texts = message_texts(settings.language_index, {});
    // --layout goes before --describe when both are given. Both return before convert, so an
    // account number that does not fit does not keep the user from looking at an export.
    if (request.layout)
        return show_layout(*request.input, settings, texts, out, err);
    if (request.describe)
        return show_description(request, settings, texts, out, err);
    return convert(request, settings, texts, out, err);
}

} // namespace kavrel
