#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace lc::link {

// One channel group of a reply. The digit count is kept because W is on for exactly the text
// "0000": "WA00000" reports the switch off.
struct ChannelValue
{
    int channel = 0; // 0 to 3 for A to D
    qint64 value = 0;
    int digits = 0; // 4 to 8

    friend bool operator==(const ChannelValue &, const ChannelValue &) = default;
};

// One reply cut from the received stream and parsed once: the function code, then either the
// value of a global reply (exactly four digits) or the channel groups in the order received.
struct Reply
{
    QChar func;
    std::optional<qint64> global;
    QList<ChannelValue> groups;
    // The segment as cut: "LA0100B0080", "T0001"; a continuation carries the remembered code.
    QString text;
    // More groups of the reply cut just before, which a read split ("QA0701B07" | "02C0703"): both
    // segments are one reply of the controller, read at one moment.
    bool continued = false;

    bool is_global() const { return global.has_value(); }

    friend bool operator==(const Reply &, const Reply &) = default;
};

// The controller's refusal of a frame: the function code, the groups it carried out before the
// faulty one, the channel letter as sent when a channel was refused, and "XXXX" where the value
// would be ("LAXXXX", "LA0100BXXXX", "LEXXXX" for a channel the controller lacks, "ZXXXX").
struct ErrorReply
{
    QChar func;
    QList<ChannelValue> carried_out;
    std::optional<QChar> refused_channel; // none for a whole-controller function
    QString text;

    friend bool operator==(const ErrorReply &, const ErrorReply &) = default;
};

// The reply for a segment that the reassembler has already cut: a function code followed by
// exactly four digits, or by channel groups of a letter A to D and four to eight digits each.
// Nothing for any other text.
std::optional<Reply> reply_from_segment(QStringView segment);

} // namespace lc::link
