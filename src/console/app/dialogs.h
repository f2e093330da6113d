#pragma once

#include <QString>

class QWidget;

namespace lc::console {

// Everything modal or handed to the system sits behind this interface, so tests install a
// recording fake and nothing ever blocks a test. All texts are shown as plain text.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual void warning(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void error(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void information(QWidget *parent, const QString &title, const QString &text) = 0;
    // The chosen path, or an empty text when the operator cancels.
    virtual QString save_file_name(QWidget *parent, const QString &title, const QString &proposed_name,
                                   const QString &filters, const QString &default_suffix) = 0;
    // The chosen existing file, or an empty text when the operator cancels.
    virtual QString open_file_name(QWidget *parent, const QString &title, const QString &filters) = 0;
    // Hands a file to the program the system associates with its type; returns an empty text on
    // success, otherwise the system's reason.
    virtual QString open_with_system(const QString &path) = 0;
};

} // namespace lc::console
