#pragma once

#include "console/app/dialogs.h"

#include <cstdio>

// Writes every box to standard error instead of showing it and answers "cancel" to the save
// dialog, so a test reads what an operator would have seen from the program's output.
class StderrDialogs final : public lc::console::Dialogs
{
public:
    void warning(QWidget *, const QString &title, const QString &text) override
    {
        print("warning", title, text);
    }
    void error(QWidget *, const QString &title, const QString &text) override { print("error", title, text); }
    void information(QWidget *, const QString &title, const QString &text) override
    {
        print("information", title, text);
    }
    QString save_file_name(QWidget *, const QString &title, const QString &proposed_name, const QString &,
                           const QString &) override
    {
        print("save", title, proposed_name);
        return {};
    }
    QString open_file_name(QWidget *, const QString &title, const QString &) override
    {
        print("open file", title, {});
        return {};
    }
    QString open_with_system(const QString &path) override
    {
        print("open", QStringLiteral("open"), path);
        return {};
    }

private:
    static void print(const char *kind, const QString &title, const QString &text)
    {
        std::fprintf(stderr, "[dialog:%s] %s\n%s\n", kind, title.toUtf8().constData(),
                     text.toUtf8().constData());
        std::fflush(stderr);
    }
};
