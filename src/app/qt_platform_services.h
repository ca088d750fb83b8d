#pragma once

#include "platform_services.h"

namespace kavrel {

// The desktop services of the program: Qt's message box, file dialog, cursor and URL opener.
class QtPlatformServices final : public PlatformServices {
public:
    void show_message(const QString& text) override;
    std::optional<QString> choose_open_file(
        const QString& filter, const QString& start_folder) override;
    void set_busy(bool busy) override;
    void open_url(const QString& url) override;
    bool open_in_editor(const QString& path) override;
};

} // namespace kavrel
