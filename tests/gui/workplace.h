#pragma once

#include "test_files.h"

#include "settings/config_file.h"

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kavrel::testing {

// A folder of each test's own: the window keeps its Kavrel.cfg there (given as config_path()),
// and the test writes the files it chooses and finds what Convert wrote beside them.
class Workplace {
public:
    std::string config_path() const { return folder.file(config_file_name); }
    std::string config() const { return read_file(config_path()); }
    void write_config_bytes(std::string_view bytes) const { folder.write(config_file_name, bytes); }
    // Stores the first start's configuration with some lines (counted from 0) replaced.
    void write_stored_config(
        std::initializer_list<std::pair<std::size_t, std::string>> changes) const
    {
        ConfigLines lines = config_lines(settings_after_start(std::nullopt));
        for (const auto& [line, text] : changes)
            lines[line] = text;
        write_config_bytes(config_text(lines));
    }
    // The worked example, an export that converts, under name; its full path.
    std::string write_example(std::string_view name) const
    {
        return folder.write(name, data_file("worked_example.csv"));
    }
    bool exists(std::string_view name) const { return std::filesystem::exists(folder.file(name)); }

    TempDir folder;
};

} // namespace kavrel::testing
