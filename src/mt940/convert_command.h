#pragma once

#include "io/result.h"

#include <string>

namespace kavrel {

// An English sentence for an error, naming the file: what the platform would report.
std::string describe(const IoError& error);

} // namespace kavrel
