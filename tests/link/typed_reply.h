#pragma once

#include "link/protocol.h"
#include "link/reply.h"

// A reply's typed content on one line: the function code, then "=value" for a global reply or
// "channel=value/digits" for each group, as in "L A=100/4 B=80/4" and "T =1".
inline QString typed_content(const lc::link::Reply &reply)
{
    QString line = reply.func;
    if (reply.global)
        line += QStringLiteral(" =%1").arg(*reply.global);
    for (const lc::link::ChannelValue &group : reply.groups)
        line += QStringLiteral(" %1=%2/%3")
                    .arg(lc::link::channel_letter(group.channel))
                    .arg(group.value)
                    .arg(group.digits);
    return line;
}
