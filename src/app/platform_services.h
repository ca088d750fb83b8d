#pragma once

#include <QString>

#include <optional>

namespace kavrel {

// What the window needs from the desktop. The program passes QtPlatformServices; the tests pass
// a recording implementation, so that no test ever waits on a modal box.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    // A modal message box with one OK button; returns once the user has closed it.
    virtual void show_message(const QString& text) = 0;
    // The modal open-file dialog for one file, with a Qt name filter ("Text (*.csv)"), starting
    // in start_folder; nullopt when the user cancels.
    virtual std::optional<QString> choose_open_file(
        const QString& filter, const QString& start_folder)
        = 0;
    // The busy cursor over the whole application, or back to the normal one.
    virtual void set_busy(bool busy) = 0;
    // A modal question with Yes and No buttons; true once the user has answered Yes.
    virtual bool ask_yes_no(const QString& question) = 0;
    // Hands an address to the web browser and returns at once; false when no browser took it or
    // the address is empty.
    virtual bool open_url(const QString& url) = 0;
    // Starts the text editor on path without waiting for it; false when it could not be started.
    virtual bool open_in_editor(const QString& path) = 0;
};

// Shows the busy cursor for as long as it lives, so that every way out of a long step
// sets the cursor back.
class BusyCursor final {
public:
    explicit BusyCursor(PlatformServices& services)
        : services_(services)
    {
        services_.set_busy(true);
    }
    ~BusyCursor() { services_.set_busy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    PlatformServices& services_;
};

} // namespace kavrel
