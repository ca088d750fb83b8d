#pragma once

#include "platform_services.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kavrel::testing {

// Platform services that show nothing: they record what the window asked for and answer the
// file dialog and the questions from queues the test fills.
class RecordingServices final : public PlatformServices {
public:
    void show_message(const QString& text) override
    {
        messages << text;
        if (on_message)
            on_message(text);
    }

    std::optional<QString> choose_open_file(
        const QString& filter, const QString& start_folder) override
    {
        dialog_filters << filter;
        dialog_folders << start_folder;
        const QString answer = dialog_answers.isEmpty() ? QString() : dialog_answers.takeFirst();
        if (answer.isEmpty())
            return std::nullopt;
        return answer;
    }

    void set_busy(bool busy) override
    {
        busy_calls << busy;
        busy_now = busy;
    }

    bool ask_yes_no(const QString& question) override
    {
        questions << question;
        return !yes_no_answers.isEmpty() && yes_no_answers.takeFirst();
    }

    bool open_url(const QString& url) override
    {
        urls << url;
        return browser_opens;
    }

    bool open_in_editor(const QString& path) override
    {
        editor_paths << path;
        busy_at_editor = busy_now;
        return editor_starts;
    }

    QStringList messages;
    // Called as each message is shown, to look at the window while the box would be open.
    std::function<void(const QString&)> on_message;
    QStringList dialog_filters;
    QStringList dialog_folders;
    // What the dialog answers, one entry per call; an empty text, or none left, cancels it.
    QStringList dialog_answers;
    QList<bool> busy_calls;
    bool busy_now = false;
    bool busy_at_editor = false;
    QStringList questions;
    // What the questions are answered, one entry per call; none left answers No.
    QList<bool> yes_no_answers;
    QStringList urls;
    bool browser_opens = true;
    QStringList editor_paths;
    bool editor_starts = true;
};

} // namespace kavrel::testing
