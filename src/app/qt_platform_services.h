#pragma once

#include "platform_services.h"

#include "settings/conversion_settings.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kavrel {

// The desktop services of the program: Qt's message box, file dialog, cursor and URL opener.
class QtPlatformServices final : public PlatformServices {
public:
    void show_message(const QString& text) override;
    std::optional<QString> choose_open_file(
        const QString& filter, const QString& start_folder) override;
    void set_busy(bool busy) override;
    bool ask_yes_no(const QString& question) override;
    bool open_url(const QString& url) override;
    bool open_in_editor(const QString& path) override;
};

// Makes Qt's own texts (standard buttons, the file dialog) and its formats of dates and sizes
// follow language_index (1 English ... 7 Español, as the window's languages); nothing otherwise.
// Without Qt's translation files the texts stay English.
void use_toolkit_language(Language language_index);

// The base address of Help and Update: site_url when a web site is configured; else, as a file:
// address, the first of help_folders that holds the help pages, or the last when none does.
QString help_base_address(const QString& site_url, const QStringList& help_folders);

} // namespace kavrel
