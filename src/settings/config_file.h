#pragma once

#include "io/result.h"
#include "settings/conversion_settings.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace kavrel {

inline constexpr const char* config_file_name = "Kavrel.cfg";

// The lines of the configuration file, without their line ends: the 20 of the window's design,
// then the MT940 dialect and the output format, which a file written before them lacks (read as
// designed and as MT940).
using ConfigLines = std::array<std::string, 22>;
inline constexpr std::size_t designed_line_count = 20;

// The largest configuration file that is read; the window writes a few hundred bytes.
inline constexpr std::size_t max_config_bytes = std::size_t(64) << 10;

// Reads the first 22 lines of a configuration file with the line rule of read_line (CR LF, a
// lone CR or a lone LF ends a line); missing lines are empty. nullopt when nothing is at path.
// An IoError (kind open_input, or read when reading fails) when something is there that cannot
// be read as a file, with the system's reason: a folder ("Is a directory"), a pipe or device
// ("Invalid argument"), a file without read permission, or a file larger than max_config_bytes
// ("File too large").
Expected<std::optional<ConfigLines>> read_config_lines(const std::string& path);

// The lines as the window writes them at close, from settings already taken from the controls.
ConfigLines config_lines(const ConversionSettings& settings);

// The bytes of the file: each line followed by CR LF; the lines after the designed 20 only
// up to the first empty one.
std::string config_text(const ConfigLines& lines);

// Replaces the configuration file at path atomically.
Status write_config(const std::string& path, const ConfigLines& lines);

// Where a drop-down box ends up when a stored position is applied to it: a position inside
// the list chooses that entry, -1 chooses none, anything else leaves the designed entry.
std::int32_t box_position_after_load(
    std::int32_t stored, std::int32_t list_size, std::int32_t designed);

// The settings the window's start-up leaves in effect with these lines (nullopt: no file), after
// the stored language and format were applied: what the column boxes, the currency box and the
// format and order boxes then hold, with the account number normalised for the format where the
// format can hold it (else as stored, for the conversion to refuse). The window applies these
// settings to its controls; the command line and the tests use them too.
// A position outside its list, none chosen (-1) included, and a strict line that holds no whole
// number take the control's designed value; a language outside 1 to 7 falls back to English.
ConversionSettings settings_after_start(const std::optional<ConfigLines>& lines);

} // namespace kavrel
