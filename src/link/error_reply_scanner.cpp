#include "link/error_reply_scanner.h"

#include "link/protocol.h"

namespace lc::link {

namespace {

const QString ERROR_MARK = QStringLiteral("XXXX");

bool is_group_char(QChar c)
{
    return (c >= u'0' && c <= u'9') || channel_index(c) >= 0;
}

// No function code is a channel letter, so walking back over digits and channel letters from the
// mark stops at the reply's own code.
bool is_function_code(QChar c)
{
    return c >= u'A' && c <= u'Z' && channel_index(c) < 0;
}

} // namespace

QStringList ErrorReplyScanner::take(const QString &read)
{
    _tail += read;
    QStringList found;
    qsizetype consumed = 0;
    for (qsizetype mark = _tail.indexOf(ERROR_MARK); mark >= 0; mark = _tail.indexOf(ERROR_MARK, consumed)) {
        // The software trigger's own code is X: in "XXXXX" the mark is the last four.
        while (mark + ERROR_MARK.size() < _tail.size() && _tail.at(mark + ERROR_MARK.size()) == u'X')
            ++mark;
        qsizetype start = mark;
        while (start > consumed && is_group_char(_tail.at(start - 1)))
            --start;
        if (start > consumed && is_function_code(_tail.at(start - 1)))
            found.append(_tail.mid(start - 1, mark + ERROR_MARK.size() - (start - 1)));
        consumed = mark + ERROR_MARK.size();
    }
    // Marks already read are dropped with what precedes them; a reply that may still be growing
    // towards its mark is kept.
    _tail.remove(0, qMax(consumed, _tail.size() - TAIL_KEEP));
    return found;
}

} // namespace lc::link
