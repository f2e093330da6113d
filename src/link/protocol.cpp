#include "link/protocol.h"

#include "link/link_texts.h"

namespace lc::link {

// The tables name the values as the window's selectors show them. The texts they are read from are
// defined before them in this file, so they are there when these are made.
const QStringList MODE_NAMES = function_of(funcs::MODE).shown_value_names();
// Mode numbers name the modes in selector order, so both tables hold the same names.
const QStringList MODE_LIST = MODE_NAMES;
const QStringList IO_SRC_NAMES = function_of(funcs::IO_SOURCE).shown_value_names();
const QStringList BURST_SRC_NAMES = function_of(funcs::BURST_SOURCE).shown_value_names();
const QStringList BURST_EDGE_NAMES = function_of(funcs::EDGE).shown_value_names();

std::optional<QString> name_for(const QStringList &table, qint64 number)
{
    if (number < 0 || number >= table.size())
        return std::nullopt;
    return table.at(static_cast<qsizetype>(number));
}

QChar channel_letter(int index)
{
    return QChar(static_cast<char16_t>(FIRST_CHANNEL + index));
}

int channel_index(QChar letter)
{
    const int index = letter.unicode() - FIRST_CHANNEL;
    return index >= 0 && index < CHANNEL_COUNT ? index : -1;
}

QString value_field(qint64 number)
{
    if (number < 0)
        return QLatin1Char('-') + QString::number(-number).rightJustified(3, QLatin1Char('0'));
    return QString::number(number).rightJustified(4, QLatin1Char('0'));
}

QString timer_field(qint64 microseconds)
{
    return value_field(qMin(microseconds, TIMER_US_MAX));
}

static QString table_value(const QStringList &table, const QString &name)
{
    return value_field(qMax<qsizetype>(table.indexOf(name), 0));
}

QString mode_value(const QString &mode_name)
{
    return table_value(MODE_NAMES, mode_name);
}

QString io_source_value(const QString &name)
{
    return table_value(IO_SRC_NAMES, name);
}

QString burst_source_value(const QString &name)
{
    return value_field(name == BURST_SRC_NAMES.at(0) ? 0 : 1);
}

QString burst_edge_value(const QString &name)
{
    return value_field(name == BURST_EDGE_NAMES.at(0) ? 0 : 1);
}

QString switch_value(bool on)
{
    return value_field(on ? 0 : 1);
}

QString fan_value(bool on)
{
    return value_field(on ? 1 : 0);
}

QString frame_channel_read(QChar func, const QString &letters)
{
    return QLatin1Char('S') + func + letters + QLatin1Char('#');
}

QString frame_channel_write(QChar func, QChar letter, const QString &field)
{
    return QLatin1Char('S') + func + letter + field + QLatin1Char('#');
}

QString frame_all_write(QChar func, const QString &field)
{
    QString body;
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        body += channel_letter(i) + field;
    return QLatin1Char('S') + func + body + QLatin1Char('#');
}

QString frame_global_write(QChar func, const QString &field)
{
    return QLatin1Char('S') + func + field + QLatin1Char('#');
}

QString frame_groups_write(QChar func, const QString &groups)
{
    return QLatin1Char('S') + func + groups + QLatin1Char('#');
}

QString frame_global_read(QChar func)
{
    return QLatin1Char('S') + func + QLatin1Char('#');
}

QList<ReportedValue> values_asked_by(const QString &frame)
{
    if (frame.size() < 3 || !frame.startsWith(u'S') || !frame.endsWith(u'#'))
        return {}; // typed text that is no frame asks for nothing
    const QChar func = frame.at(1);
    const FunctionRow *row = function_row(func);
    // A reply the tool does not keep reports no value, whatever the frame names.
    if (row && !row->kept())
        return {};
    const QStringView body = QStringView(frame).sliced(2, frame.size() - 3);
    if (body.isEmpty() && row && row->scope == Scope::Channel && (row->access & GlobalRead)) {
        // The bare read of a value kept per channel only answers with every channel, named.
        QList<ReportedValue> values;
        for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
            values.append({func, channel});
        return values;
    }
    if (body.isEmpty() || body.front().isDigit())
        return {{func, -1}};
    QList<ReportedValue> values;
    for (const QChar c : body) {
        const int channel = channel_index(c);
        if (channel >= 0)
            values.append({func, channel});
    }
    return values;
}

} // namespace lc::link
