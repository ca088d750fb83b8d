#pragma once

#include "test_files.h"

#include "settings/config_file.h"

#include <QDir>
#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace kavrel::testing {

// A working directory of its own for each test, where the window reads and writes Kavrel.cfg.
class Workplace {
public:
    Workplace()
        : previous_(QDir::currentPath())
    {
        QDir::setCurrent(QString::fromStdString(folder.path().string()));
    }
    ~Workplace() { QDir::setCurrent(previous_); }
    Workplace(const Workplace&) = delete;
    Workplace& operator=(const Workplace&) = delete;

    std::string config() const { return read_file(folder.file(config_file_name)); }
    void write_config_bytes(std::string_view bytes) const { folder.write(config_file_name, bytes); }
    bool exists(std::string_view name) const { return std::filesystem::exists(folder.file(name)); }

    TempDir folder;

private:
    QString previous_;
};

} // namespace kavrel::testing
