#include "mt940/convert_command.h"

#include "csv/file_names.h"
#include "io/atomic_file.h"
#include "mt940/ascending.h"

#include <cerrno>

namespace kavrel {

Expected<ConversionResult> convert_file(const std::string& input_file_name,
    const std::string& output_file_name, const ConversionSettings& settings,
    const MessageTexts& texts)
{
    auto input = FileSource::open(input_file_name);
    if (!input)
        return input.error();
    // Creating the output must never destroy the input.
    if (same_file(input_file_name, output_file_name))
        return IoError { IoError::Kind::same_file, output_file_name, {} };

    auto converted = AtomicFile::create(output_file_name, AtomicFile::Durability::rebuildable);
    if (!converted)
        return converted.error();
    auto result = Conversie(**input, **converted, settings, texts);
    if (!result)
        return IoError { result.error().kind,
            result.error().kind == IoError::Kind::read ? input_file_name : output_file_name,
            result.error().reason };
    if ((*converted)->failed())
        return IoError { IoError::Kind::write, output_file_name, error_text(EIO) };
    if (settings.date_order != 0) {
        if (auto committed = (*converted)->commit(); !committed)
            return committed.error();
        return result;
    }
    // The ascending rewrite reads the conversion's temporary file, so the output is replaced once.
    auto ordered = AtomicFile::create(output_file_name, AtomicFile::Durability::rebuildable);
    if (!ordered)
        return ordered.error();
    if (auto status = Ascending((*converted)->temporary_path(), **ordered); !status)
        return IoError { status.error().kind, output_file_name, status.error().reason };
    if (auto committed = (*ordered)->commit(); !committed)
        return committed.error();
    return result;
}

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
    return error.reason;
}

} // namespace kavrel
