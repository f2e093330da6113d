#pragma once

#include <QString>
#include <QStringList>

namespace lc::link {

// Finds the controller's error replies in the received stream: a function code, the groups the
// controller carried out before the faulty one, the faulty channel letter if any, and "XXXX" where a
// value would be ("LAXXXX", "LA0100BXXXX", "ZXXXX"). The reassembler drops these characters, so a
// program that must tell a refusal from silence looks at the raw reads here. An error reply may be
// split over reads; the scanner keeps the tail of the last one.
class ErrorReplyScanner
{
public:
    static constexpr qsizetype TAIL_KEEP = 64;

    // The error replies completed by this read, in the order received.
    QStringList take(const QString &read);

private:
    QString _tail;
};

} // namespace lc::link
