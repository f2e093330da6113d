/*
 * Redirects the standard error descriptor itself to a temporary file, so output is caught whether
 * it comes through stdio or a direct write, and puts the saved descriptor back on destruction.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// Collects what the program writes to standard error while it lives (handler-failure reports).
class StderrCapture
{
public:
    StderrCapture()
    {
        _file.open();
        // Text buffered earlier goes to the old target, not into the capture.
        std::fflush(stderr);
        _saved = ::dup(STDERR_FILENO);
        ::dup2(_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    QString text()
    {
        std::fflush(stderr);
        // A separate open has its own offset, so reading does not move where capturing continues.
        QFile read(_file.fileName());
        read.open(QIODevice::ReadOnly);
        return QString::fromUtf8(read.readAll());
    }

private:
    void restore()
    {
        if (_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(_saved, STDERR_FILENO);
        ::close(_saved);
        _saved = -1;
    }

    QTemporaryFile _file;
    int _saved = -1;
};
