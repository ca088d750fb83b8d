#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kavrel {

// The command line converter's exit statuses, as its --help text lists them.
enum ExitStatus : int {
    exit_converted = 0,
    // No record of the chosen currency.
    exit_no_records = 1,
    // The input cannot be opened or read, its columns do not fit or a value does not read.
    exit_bad_input = 2,
    // The output cannot be written.
    exit_bad_output = 3,
    // Converted, but some rows do not follow from the balance before them.
    exit_balance_findings = 4,
    exit_usage = 64,
};

// The command-line converter: args without the program name. Returns an ExitStatus.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kavrel
