/*
 * Declares the Dialogs implementation that asks the operator through Qt's own windows.
 */
#pragma once

#include "console/app/dialogs.h"

namespace lc::console {

// Real message boxes; every text is plain text.
class MessageBoxDialogs final : public Dialogs
{
public:
    void warning(QWidget *parent, const QString &title, const QString &text) override;
    void error(QWidget *parent, const QString &title, const QString &text) override;
    void information(QWidget *parent, const QString &title, const QString &text) override;
    // Gives an empty string when the operator cancels; default_suffix is added only to a name
    // typed without one.
    QString save_file_name(QWidget *parent, const QString &title, const QString &proposed_name,
                           const QString &filters, const QString &default_suffix) override;
    QString open_file_name(QWidget *parent, const QString &title, const QString &filters) override;
    // Gives an empty string on success, otherwise a message ready to be shown.
    QString open_with_system(const QString &path) override;
};

} // namespace lc::console
