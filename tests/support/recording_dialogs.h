/*
 * Lets a test run code that opens dialogs without blocking on a modal box. Calls append their
 * arguments to public lists for the test to inspect, and the calls that return a string hand back
 * whatever the test put in the matching answer field beforehand. An answer stays in force across
 * calls until the test changes it, and the lists grow in call order, so the last entry is the
 * latest request.
 */
#pragma once

#include "console/app/dialogs.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Records every box instead of showing it; the file dialogs answer with save_answer and
// open_file_answer.
class RecordingDialogs final : public lc::console::Dialogs
{
public:
    struct Box
    {
        QString kind; // "warning", "error", "information"
        QString title;
        QString text;
    };

    void warning(QWidget *, const QString &title, const QString &text) override
    {
        boxes.append({"warning", title, text});
    }
    void error(QWidget *, const QString &title, const QString &text) override
    {
        boxes.append({"error", title, text});
    }
    void information(QWidget *, const QString &title, const QString &text) override
    {
        boxes.append({"information", title, text});
    }
    QString save_file_name(QWidget *, const QString &title, const QString &proposed_name,
                           const QString &filters, const QString &default_suffix) override
    {
        // The entry is read by position: 0 is the title, 1 the proposed name, 2 the filters, 3 the
        // default suffix.
        save_requests.append({title, proposed_name, filters, default_suffix});
        return save_answer;
    }
    QString open_file_name(QWidget *, const QString &title, const QString &filters) override
    {
        open_requests.append({title, filters});
        return open_file_answer;
    }
    QString open_with_system(const QString &path) override
    {
        opened.append(path);
        return open_answer;
    }

    QVector<Box> boxes;
    QVector<QStringList> save_requests;
    // Empty until a test sets it.
    QString save_answer;
    QVector<QStringList> open_requests;
    QString open_file_answer;
    QStringList opened;
    QString open_answer;
};
