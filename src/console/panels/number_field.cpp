/*
 * Turns typed text into a command's value field: trim, match, strip leading zeros, then format as
 * a number if it fits, or pass the digits on as text if it does not.
 */
#include "console/panels/number_field.h"

#include "link/protocol.h"

#include <QRegularExpression>

namespace lc::console {

namespace {

// The largest qint64 has 19 digits, so a number of 18 digits fits whatever its digits are.
constexpr qsizetype FITS_QINT64_DIGITS = 18;

QString without_leading_zeros(QStringView digits)
{
    qsizetype first = 0;
    // Stops before the last digit, so "000" becomes "0" and not an empty string.
    while (first < digits.size() - 1 && digits[first] == u'0')
        ++first;
    return digits.sliced(first).toString();
}

} // namespace

std::optional<QString> number_field(const QString &entry_text, bool timer_limit)
{
    const QString text = entry_text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression whole_number(QStringLiteral("\\A([+-]?)([0-9]+)\\z"));
    const QRegularExpressionMatch match = whole_number.match(text);
    if (!match.hasMatch())
        throw NumberFieldError("not a whole number: '" + text.toStdString() + "'");
    const QString digits = without_leading_zeros(match.capturedView(2));
    const bool negative = match.capturedView(1) == u"-";
    if (digits.size() <= FITS_QINT64_DIGITS) {
        const qint64 number = negative ? -digits.toLongLong() : digits.toLongLong();
        return timer_limit ? link::timer_field(number) : link::value_field(number);
    }
    // Too long for any integer type: the operator's digits go out as typed, only capped for timers.
    if (timer_limit && !negative)
        return link::value_field(link::TIMER_US_MAX);
    // At least 19 digits are left here, so no zero-fill is needed; a typed plus sign is dropped.
    return (negative ? QStringLiteral("-") : QString()) + digits;
}

} // namespace lc::console
