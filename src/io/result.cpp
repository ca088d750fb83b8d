/*
 * Turns errno values into text and IoErrors through strerror.
 */
#include "io/result.h"

#include <cstring>

namespace kavrel {

std::string error_text(int error_number) { return std::strerror(error_number); }

IoError io_error(IoError::Kind kind, std::string path, int error_number)
{
    // encoding stays empty, so TextFileOpener does not keep this error and looks again.
    return IoError { kind, std::move(path), error_text(error_number), error_number };
}

} // namespace kavrel
