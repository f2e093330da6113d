#pragma once

#include "console/dialogs.h"

#include <memory>

namespace lc::console {

// Real message boxes; every text is plain text.
class MessageBoxDialogs final : public Dialogs
{
public:
    void warning(QWidget *parent, const QString &title, const QString &text) override;
    void error(QWidget *parent, const QString &title, const QString &text) override;
    void information(QWidget *parent, const QString &title, const QString &text) override;
    QString save_file_name(QWidget *parent, const QString &title, const QString &proposed_name,
                           const QString &filters, const QString &default_suffix) override;
    QString open_with_system(const QString &path) override;
};

// Writes every box to standard error instead of showing it and answers "cancel" to the save
// dialog, so scripts and tests can read what an operator would have seen. Selected by setting
// LIGHT_CONTROLLER_DIALOGS=stderr.
class StderrDialogs final : public Dialogs
{
public:
    void warning(QWidget *parent, const QString &title, const QString &text) override;
    void error(QWidget *parent, const QString &title, const QString &text) override;
    void information(QWidget *parent, const QString &title, const QString &text) override;
    QString save_file_name(QWidget *parent, const QString &title, const QString &proposed_name,
                           const QString &filters, const QString &default_suffix) override;
    QString open_with_system(const QString &path) override;
};

std::unique_ptr<Dialogs> make_dialogs_from_environment();

} // namespace lc::console
