#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kavrel {

// The command-line converter: args without the program name. Returns the exit status:
// 0 converted, 1 no record of the currency, 2 input cannot be opened or the pre-test failed,
// 3 output cannot be written, 64 usage error.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kavrel
