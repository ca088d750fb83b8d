#include "settings/config_file.h"

#include "io/atomic_file.h"
#include "io/byte_stream.h"
#include "io/read_line.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include "io/windows_files.h"
#include <io.h>
#endif

namespace kavrel {

namespace {

    constexpr std::int32_t two_entry_list_size = 2;

    ConfigLines split_lines(std::string_view bytes)
    {
        ConfigLines lines;
        std::size_t position = 0;
        for (std::string& line : lines)
            line.assign(read_line(bytes, position));
        return lines;
    }

    // The whole file, or an IoError once it proves larger than max_config_bytes: the size from
    // fstat may be wrong (a file that grows, or a system file that gives no size).
    Expected<std::string> read_small_file(int descriptor, const std::string& path)
    {
        std::string bytes(max_config_bytes + 1, '\0');
        std::size_t size = 0;
        while (size < bytes.size()) {
#ifdef _WIN32
            const int count = _read(
                descriptor, bytes.data() + size, static_cast<unsigned int>(bytes.size() - size));
#else
            const ssize_t count = ::read(descriptor, bytes.data() + size, bytes.size() - size);
#endif
            if (count == 0)
                break;
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                return io_error(IoError::Kind::read, path, errno);
            }
            size += static_cast<std::size_t>(count);
        }
        if (size > max_config_bytes)
            return io_error(IoError::Kind::open_input, path, EFBIG);
        bytes.resize(size);
        return bytes;
    }

    // The column a box shows once the stored number's entry (number - 1) is applied to it.
    std::int32_t column_after_load(std::string_view stored_text, std::int32_t designed_column)
    {
        const std::int32_t stored = column_from_text(stored_text);
        // The lowest number has no predecessor; like every position outside the list it leaves
        // the designed entry.
        const std::int32_t position = stored == std::numeric_limits<std::int32_t>::min()
            ? std::numeric_limits<std::int32_t>::max()
            : stored - 1;
        return box_position_after_load(position, column_list_size, designed_column - 1) + 1;
    }

    // A stored position inside the list, else designed: "none chosen" (-1) too, which would
    // make the conversion write no account number, daily statements under a box that says
    // monthly, or a file in the order the box does not show.
    std::int32_t choice_after_load(
        std::string_view stored_text, std::int32_t list_size, std::int32_t designed)
    {
        const std::optional<std::int32_t> stored = whole_number(stored_text);
        return stored && *stored >= 0 && *stored < list_size ? *stored : designed;
    }

} // namespace

Expected<std::optional<ConfigLines>> read_config_lines(const std::string& path)
{
    // Opened without waiting, so that a pipe in the file's place cannot hang the start.
    const RegularFile file = open_regular_file(path);
    // Only a missing file is a first start: a path through a file (ENOTDIR) is an error.
    if (file.error_number == ENOENT)
        return std::optional<ConfigLines> {};
    int refusal = file.error_number;
    if (refusal == 0 && file.descriptor < 0)
        refusal = (file.file_type & S_IFMT) == S_IFDIR ? EISDIR : EINVAL;
    else if (refusal == 0 && file.size > max_config_bytes)
        refusal = EFBIG;
    if (refusal != 0) {
        if (file.descriptor >= 0)
            ::close(file.descriptor);
        return io_error(IoError::Kind::open_input, path, refusal);
    }
    Expected<std::string> bytes = read_small_file(file.descriptor, path);
    ::close(file.descriptor);
    if (!bytes)
        return bytes.error();
    return std::optional<ConfigLines> { split_lines(*bytes) };
}

ConfigLines config_lines(const ConversionSettings& settings)
{
    const auto number = [](std::int32_t value) { return std::to_string(value); };
    return {
        number(settings.col_date),
        number(settings.col_name),
        number(settings.col_currency),
        number(settings.col_gross),
        number(settings.col_fee),
        number(settings.col_invoice),
        number(settings.col_balance),
        settings.account_number,
        number(settings.currency_index),
        number(settings.statement_period),
        number(settings.col_address),
        number(settings.col_reference),
        number(settings.col_type),
        number(settings.mt940_format),
        settings.invoice_prefix,
        settings.sepa_code_credit,
        settings.sepa_code_debit,
        settings.last_csv_path,
        number(language_number(settings.language_index)),
        number(settings.date_order),
        // Left empty, and so unwritten, for the designed dialect and MT940: the file stays as
        // designed. A line is written, though, where a line after it is.
        settings.mt940_dialect == dialect_designed && settings.output_format == output_mt940
            ? std::string()
            : number(settings.mt940_dialect),
        settings.output_format == output_mt940 ? std::string() : number(settings.output_format),
    };
}

std::string config_text(const ConfigLines& lines)
{
    std::string text;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (index >= designed_line_count && lines[index].empty())
            break;
        text += lines[index];
        text += "\r\n";
    }
    return text;
}

Status write_config(const std::string& path, const ConfigLines& lines)
{
    return write_file_atomically(path, config_text(lines));
}

std::int32_t box_position_after_load(
    std::int32_t stored, std::int32_t list_size, std::int32_t designed)
{
    if (stored >= 0 && stored < list_size)
        return stored;
    if (stored == -1)
        return -1;
    return designed;
}

ConversionSettings settings_after_start(const std::optional<ConfigLines>& lines)
{
    ConversionSettings settings;
    if (!lines) {
        reset_to_defaults(settings);
        return settings;
    }
    const ConfigLines& line = *lines;
    // Indices into line are the file's line numbers minus one.
    constexpr std::array<std::size_t, 10> column_line_indices { 0, 1, 2, 3, 4, 5, 6, 10, 11, 12 };
    const auto columns = column_fields(settings);
    for (std::size_t field = 0; field < columns.size(); ++field)
        *columns[field]
            = column_after_load(line[column_line_indices[field]], default_columns[field]);

    // Code and position both come from the box, so a stored position outside the list (none
    // chosen too) reads as the box's designed entry rather than as a position that names no code.
    const std::int32_t currency = column_from_text(line[8]);
    settings.currency_index
        = currency >= 0 && currency < static_cast<std::int32_t>(currency_list.size())
        ? currency
        : default_currency_index;
    settings.currency_code = currency_list[static_cast<std::size_t>(settings.currency_index)];

    settings.statement_period = choice_after_load(line[9], two_entry_list_size, designed_period);
    settings.mt940_format = choice_after_load(line[13], two_entry_list_size, designed_format);
    settings.date_order = choice_after_load(line[19], two_entry_list_size, designed_order);
    const std::optional<std::int32_t> language = whole_number(line[18]);
    settings.language_index
        = language ? language_numbered(*language).value_or(language_english) : language_english;

    settings.account_number = account_number_in_format(line[7], settings.mt940_format);
    settings.invoice_prefix = line[14];
    settings.sepa_code_credit = line[15];
    settings.sepa_code_debit = line[16];
    settings.last_csv_path = line[17];
    settings.mt940_dialect
        = whole_number(line[20]) == dialect_standard ? dialect_standard : dialect_designed;
    const std::optional<std::int32_t> output = whole_number(line[21]);
    settings.output_format
        = output == output_camt053 || output == output_ofx ? *output : output_mt940;
    return settings;
}

} // namespace kavrel
