/*
 * Puts an IoError into one sentence, chosen by its kind, with the path and mostly the reason
 * filled in.
 */
#include "mt940/convert_command.h"

namespace kavrel {

std::string describe(const IoError& error)
{
    switch (error.kind) {
    case IoError::Kind::open_input:
        return "Unable to open file \"" + error.path + "\": " + error.reason;
    case IoError::Kind::create_output:
        return "Unable to create file \"" + error.path + "\": " + error.reason;
    case IoError::Kind::read:
        return "Unable to read file \"" + error.path + "\": " + error.reason;
    case IoError::Kind::write:
        return "Unable to write file \"" + error.path + "\": " + error.reason;
    case IoError::Kind::same_file:
        return "Unable to create file \"" + error.path
            + "\": it is the input file itself, which would be destroyed";
    }
    // Reached only by a kind without a case above; the bare reason is then the whole message.
    return error.reason;
}

} // namespace kavrel
