/*
 * Carries out the one command held in the Invocation and reports its outcome as text or JSON
 * through _out. start() queues run(), which calls the member function named by the command's row.
 * Commands that talk to the controller open the port, start an exchange or a transfer and return;
 * a callback later takes the values from the link's state, prints them and calls finish(). Reads
 * of everything share one continuation, _after_read, which on_read() runs. finish() closes the
 * port and emits the exit status once, so each path through a command has to end there.
 */
#include "cli/command_runner.h"

#include "cli/cli_texts.h"
#include "cli/guarded.h"
#include "link/extra_ports.h"
#include "link/parameter_set.h"
#include "link/protocol.h"

#include <QDateTime>

namespace lc::cli {

namespace {

constexpr int WRITTEN_WAIT_MS = 1000;
// The column order has to match the order in which monitor_sample() appends its values: mV, then
// mA, channel by channel.
const QString SAMPLE_HEADER = QStringLiteral("time,A_mV,A_mA,B_mV,B_mA,C_mV,C_mA,D_mV,D_mA");

// The state's value for a parameter on a channel (-1 for a whole-controller value). The fan counts as
// on for any report but 0, as the parameter file reads it.
std::optional<qint64> reported(const link::ControllerState &state, const CliParameter &parameter, int channel)
{
    if (parameter.per_channel)
        return state.channel_value(parameter.func, channel);
    const std::optional<qint64> value = state.global_value(parameter.func);
    // A report of 3 becomes 1, so the comparison with the requested value and the JSON flag both
    // see a plain on or off.
    if (value && parameter.func == link::funcs::FAN)
        return *value != 0;
    return value;
}

// A value that does not fit its row is given as the bare number, like a numeric parameter, so an
// unexpected report stays visible instead of being forced into a flag or a name.
Json json_value(const CliParameter &parameter, qint64 value)
{
    const link::FunctionRow &row = *parameter.row;
    if (row.kind == link::ValueKind::Number || !link::fits(row, value))
        return value;
    if (row.kind == link::ValueKind::Flag)
        return value == 1;
    return link::value_text(row, value).toStdString();
}

bool is_current(const CliParameter &parameter)
{
    return parameter.func == link::funcs::CURRENT;
}

// With a factor of 0.5, 1234 mV gives 617 mA. The result is not rounded here: the JSON carries it
// in full, and milliamps_text() cuts it to one decimal.
std::optional<double> milliamps(qint64 mv, std::optional<double> factor)
{
    return factor ? std::optional(double(mv) * *factor) : std::nullopt;
}

// Empty without a factor, which leaves the mA column of a monitor line blank but keeps its comma.
QString milliamps_text(qint64 mv, std::optional<double> factor)
{
    const std::optional<double> ma = milliamps(mv, factor);
    return ma ? QString::number(*ma, 'f', 1) : QString();
}

Json current_json(qint64 mv, std::optional<double> factor)
{
    Json reading = {{"mV", mv}};
    if (const std::optional<double> ma = milliamps(mv, factor))
        reading["mA"] = *ma;
    return reading;
}

// "brightness A 128", "current A 1234 mV 617.0 mA", "fan on".
QString value_line(const CliParameter &parameter, std::optional<QChar> letter, qint64 value,
                   std::optional<double> factor)
{
    QString line = parameter.name;
    if (letter)
        line += u' ' + *letter;
    if (!is_current(parameter))
        return line + u' ' + reported_text(parameter, value);
    line += QStringLiteral(" %1 mV").arg(value);
    if (factor)
        line += QStringLiteral(" %1 mA").arg(milliamps_text(value, factor));
    return line;
}

Json reading_json(const CliParameter &parameter, qint64 value, std::optional<double> factor)
{
    return is_current(parameter) ? current_json(value, factor) : json_value(parameter, value);
}

// Control characters made visible, so raw text shows exactly what came.
QString visible(const QString &read)
{
    QString shown;
    // A backslash is doubled so that a received backslash followed by "r" cannot be mistaken for a
    // carriage return. Other control characters become two hex digits: 0x1B shows as \x1b.
    for (const QChar c : read) {
        if (c == u'\r')
            shown += QStringLiteral("\\r");
        else if (c == u'\n')
            shown += QStringLiteral("\\n");
        else if (c == u'\\')
            shown += QStringLiteral("\\\\");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return u'"' + shown + u'"';
}

// The parameter a function code stands for, so a raw exchange reads in the names `get` and `set` use;
// nothing for a code no parameter has.
const CliParameter *parameter_of(QChar func)
{
    for (const CliParameter &parameter : cli_parameters()) {
        if (parameter.func == func)
            return &parameter;
    }
    return nullptr;
}

Json parameter_json(QChar func)
{
    const CliParameter *parameter = parameter_of(func);
    return parameter ? Json(parameter->name.toStdString()) : Json(nullptr);
}

// "L brightness", or the code alone.
QString function_text(QChar func)
{
    const CliParameter *parameter = parameter_of(func);
    return parameter ? QString(func) + u' ' + parameter->name : QString(func);
}

// A reply's values as the controller sent them: "L brightness A 173 B 91", "Z channels 4".
QString reply_text(const link::Reply &reply)
{
    QString text = function_text(reply.func);
    if (reply.global)
        return text + u' ' + QString::number(*reply.global);
    for (const link::ChannelValue &group : reply.groups)
        text += QStringLiteral(" %1 %2").arg(link::channel_letter(group.channel)).arg(group.value);
    return text;
}

Json reply_json(const link::Reply &reply)
{
    // Has "value" for a whole-controller reply and "values", keyed by channel letter, for the
    // others. If a channel occurs twice in one reply the later value replaces the earlier one
    // here, whereas reply_text() lists both.
    Json object = {{"function", QString(reply.func).toStdString()},
                   {"parameter", parameter_json(reply.func)},
                   {"error_reply", false}};
    if (reply.global) {
        object["value"] = *reply.global;
    } else {
        Json values = Json::object();
        for (const link::ChannelValue &group : reply.groups)
            values[QString(link::channel_letter(group.channel)).toStdString()] = group.value;
        object["values"] = std::move(values);
    }
    object["raw"] = reply.text.toStdString();
    return object;
}

// The controller's replies, whole again: a read that split one gives the groups after the cut as a
// segment of their own ("LA0255" | "B0255"), which belong to the reply before them.
QList<link::Reply> whole_replies(const QList<link::Reply> &segments)
{
    QList<link::Reply> replies;
    for (const link::Reply &segment : segments) {
        // Fetched again for every segment, because append() may move the list's elements.
        link::Reply *before = replies.isEmpty() ? nullptr : &replies.back();
        // A segment is joined only to a channel reply with the same function code; a continuation
        // without such a predecessor stays an entry of its own.
        if (segment.continued && before && before->func == segment.func && !before->is_global()) {
            before->groups += segment.groups;
            // The second segment's text starts with the code carried over from the first, so
            // "LA0255" and "LB0255" join to "LA0255B0255".
            before->text += QStringView(segment.text).sliced(1); // without the remembered code
        } else {
            replies.append(segment);
        }
    }
    return replies;
}

// "L brightness B", "Z channels".
QString error_reply_text(const link::ErrorReply &error)
{
    const std::optional<QChar> channel = error.refused_channel;
    return function_text(error.func) + (channel ? u' ' + QString(*channel) : QString());
}

Json error_reply_json(const link::ErrorReply &error)
{
    const std::optional<QChar> channel = error.refused_channel;
    // Shares "function", "parameter", "error_reply" and "raw" with reply_json(), so a reader can
    // tell the two kinds apart by "error_reply". "channel" is null when the refusal names none.
    return {{"function", QString(error.func).toStdString()},
            {"parameter", parameter_json(error.func)},
            {"error_reply", true},
            {"channel", channel ? Json(QString(*channel).toStdString()) : Json(nullptr)},
            {"raw", error.text.toStdString()}};
}

QString problem_line(const link::Problem &problem)
{
    return texts::PROBLEM.arg(problem.field.isEmpty() ? texts::WHOLE_FILE : problem.field, problem.reason);
}

} // namespace

// The initialisers read _invocation, since the parameter has been moved from. Members are
// initialised in the order of their declaration, so _invocation has to be declared before _out,
// and _link before _transfer and _exchange. The callbacks capture this, so the runner has to stay
// in place while they can still fire.
CommandRunner::CommandRunner(Invocation invocation, std::unique_ptr<link::SerialLink> comm, QObject *parent)
    : QObject(parent), _invocation(std::move(invocation)), _out(_invocation.json),
      _link(std::move(comm), report_failure_and_quit),
      _transfer(
          _link, [this](const QString &frame) { return _link.try_send(frame); }, report_failure_and_quit),
      _exchange(
          _link, [this](const QString &frame) { return _link.try_send(frame); }, report_failure_and_quit)
{
    _transfer.set_answer_timeout(_invocation.timeout_ms);
    _exchange.set_timeout(_invocation.timeout_ms);
    connect(&_transfer, &link::ParameterTransfer::read_finished, this,
            guarded([this](const link::ReadReport &report) { on_read(report); }));
    connect(&_transfer, &link::ParameterTransfer::write_finished, this,
            guarded([this](const link::WriteReport &report) { on_written(report); }));
    // monitor_sample() starts the timer again after each answer, so a new sample is not requested
    // while the previous one is still under way.
    _next_sample.setSingleShot(true);
    // A coarse timer fires up to 5 % early, which shows as uneven sample times.
    _next_sample.setTimerType(Qt::PreciseTimer);
    connect(&_next_sample, &QTimer::timeout, this, guarded([this] { monitor_sample(); }));
}

// Running from the event loop means that a command that ends at once, such as list_ports(), emits
// finished after start() has returned and not during the call.
void CommandRunner::start()
{
    QTimer::singleShot(0, this, guarded([this] { run(); }));
}

// Does nothing for commands that end by themselves. For the others the exchange and the timer are
// stopped before finish() closes the port they work on.
void CommandRunner::interrupt()
{
    if (!_invocation.verb->until_interrupted)
        return;
    _exchange.cancel();
    _next_sample.stop();
    finish(ExitStatus::Ok);
}

// Needs an invocation from parse_command_line: the verb is then set, and each row of verbs() names
// a function to run.
void CommandRunner::run()
{
    (this->*_invocation.verb->run)();
}

void CommandRunner::list_ports()
{
    for (const QString &port : link::names_of(_link.list_ports()) + link::extra_ports_from_environment())
        _out.result({port}, {{"port", port.toStdString()}});
    finish(ExitStatus::Ok);
}

void CommandRunner::get()
{
    // A null parameter is how "get all" arrives.
    if (_invocation.parameter)
        get_one();
    else
        get_all();
}

void CommandRunner::get_one()
{
    if (!open_port())
        return;
    const CliParameter &parameter = *_invocation.parameter;
    const QString frame = parameter.per_channel
                              ? link::frame_channel_read(parameter.func, _invocation.channels)
                              : link::frame_global_read(parameter.func);
    // The callback may run after this function has returned, so it holds its own copy of the frame
    // for the error message. The printed values come from the link's state through values_of(),
    // not from the result.
    _exchange.run(frame, [this, frame](const link::FrameExchange::Result &result) {
        if (result.outcome != link::FrameExchange::Outcome::Answered)
            return finish(failed_exchange(frame, result));
        const Printed printed = values_of(*_invocation.parameter);
        _out.result(printed.lines, printed.object);
        finish(ExitStatus::Ok);
    });
}

void CommandRunner::get_all()
{
    if (!open_port())
        return;
    read_everything([this](const link::ReadReport &) {
        const link::ControllerState &state = _link.state();
        // Without a reported count this is 0, left(0) is empty, and the output has no channels. A
        // count of 2 limits everything below to A and B.
        const qint64 count = state.global_value(link::funcs::CHANNEL_COUNT).value_or(0);
        QStringList lines{QStringLiteral("channels %1").arg(count)};
        Json object = {{"parameter", "all"}, {"channel_count", count}};
        // Dereferenced unchecked, so the parameter table has to keep an entry named "fan".
        const CliParameter &fan = *cli_parameter_named(QStringLiteral("fan"));
        if (const std::optional<qint64> on = reported(state, fan, -1)) {
            lines.append(value_line(fan, std::nullopt, *on, std::nullopt));
            object["fan"] = json_value(fan, *on);
        }
        // Every channel gets its object up front, so one without any reported value still appears
        // in the JSON, as an empty object.
        Json channels = Json::object();
        for (const QChar letter : link::ALL_CHANNELS.left(count))
            channels[QString(letter).toStdString()] = Json::object();
        for (const CliParameter &parameter : cli_parameters()) {
            // The count and the fan were handled above; other whole-controller values and the
            // current are not part of "get all".
            if (!parameter.per_channel || is_current(parameter))
                continue;
            for (const QChar letter : link::ALL_CHANNELS.left(count)) {
                // A value the controller did not report is left out of both outputs. The text
                // lines are ordered by parameter, the JSON by channel.
                const std::optional<qint64> value = reported(state, parameter, link::channel_index(letter));
                if (!value)
                    continue;
                lines.append(value_line(parameter, letter, *value, std::nullopt));
                channels[QString(letter).toStdString()][parameter.name.toStdString()] =
                    json_value(parameter, *value);
            }
        }
        object["channels"] = std::move(channels);
        _out.result(lines, object);
        finish(ExitStatus::Ok);
    });
}

void CommandRunner::set()
{
    if (!open_port())
        return;
    const CliParameter &parameter = *_invocation.parameter;
    const QString field = link::wire_field(*parameter.row, _invocation.value);
    // The same field is repeated for every chosen letter, so with a field f "all" gives AfBfCfDf.
    // A whole-controller parameter has no channels; its groups stay empty and go unused.
    QString groups;
    for (const QChar letter : _invocation.channels)
        groups += letter + field;
    const QString frame = parameter.per_channel ? link::frame_groups_write(parameter.func, groups)
                                                : link::frame_global_write(parameter.func, field);
    _exchange.run(frame, [this, frame](const link::FrameExchange::Result &result) {
        if (result.outcome != link::FrameExchange::Outcome::Answered)
            return finish(failed_exchange(frame, result));
        report_set();
    });
}

// Runs once the write was answered and compares the link's state with the request. With 200
// requested on all channels and B reported at 150, B gets a message and "clamped" is ["B"], yet
// the command still ends with Ok.
void CommandRunner::report_set()
{
    const CliParameter &parameter = *_invocation.parameter;
    const qint64 requested = _invocation.value;
    Printed printed = values_of(parameter);
    printed.object["requested"] = json_value(parameter, requested);
    Json clamped = Json::array();
    for (const int channel : channels_of(parameter)) {
        // A channel without a report counts as unchanged, so it is not listed as clamped.
        const qint64 now = reported(_link.state(), parameter, channel).value_or(requested);
        if (now == requested)
            continue;
        const QString where = channel >= 0 ? QString(link::channel_letter(channel)) : QString();
        _out.error(texts::CLAMPED.arg(parameter.name, where, reported_text(parameter, requested),
                                      reported_text(parameter, now)));
        // A whole-controller parameter has no letter, so its own name stands in the list.
        clamped.push_back(channel >= 0 ? Json(where.toStdString()) : Json(parameter.name.toStdString()));
    }
    printed.object["clamped"] = std::move(clamped);
    _out.result(printed.lines, printed.object);
    finish(ExitStatus::Ok);
}

void CommandRunner::send_raw()
{
    if (!open_port())
        return;
    _exchange.collect(_invocation.frame, [this](const link::FrameExchange::Result &result) {
        // A lost port is the one outcome that skips the output; on a refusal or silence whatever
        // was received is still printed first.
        if (result.outcome == link::FrameExchange::Outcome::PortLost)
            return finish(failed_exchange(_invocation.frame, result));
        QStringList lines;
        QList<Json> objects;
        for (const link::Reply &reply : whole_replies(result.replies)) {
            lines.append(texts::REPLY_LINE.arg(reply_text(reply)));
            objects.append(reply_json(reply));
        }
        // Error replies follow the ordinary ones, whatever order they arrived in; the raw line of
        // the text output shows the true sequence.
        for (const link::ErrorReply &error : result.error_replies) {
            lines.append(texts::ERROR_REPLY_LINE.arg(error_reply_text(error)));
            objects.append(error_reply_json(error));
        }
        // However the port cut the text into reads, it came as one stream: one line.
        if (!result.received.isEmpty())
            lines.append(texts::RAW_LINE.arg(visible(result.received)));
        // In JSON each reply is an object of its own with its raw text, so the combined raw line
        // belongs to the text output alone.
        if (_out.json()) {
            for (const Json &object : std::as_const(objects))
                _out.object(object);
        } else {
            _out.lines(lines);
        }
        if (result.outcome == link::FrameExchange::Outcome::Silent)
            _out.error(texts::NOTHING_RECEIVED.arg(_invocation.timeout_ms));
        // The empty frame keeps failed_exchange() from adding a second message about silence to
        // the one printed just above.
        finish(result.outcome == link::FrameExchange::Outcome::Answered ? ExitStatus::Ok
                                                                        : failed_exchange({}, result));
    });
}

void CommandRunner::dump()
{
    if (!open_port())
        return;
    read_everything([this](const link::ReadReport &report) {
        // Taken from the link's state, which is why the whole controller is read first; on_read()
        // does not get here after an incomplete read.
        const link::ParameterSet set = link::from_state(_link.state());
        const qint64 count = link::file_channel_count(_link.state());
        const QDateTime now = QDateTime::currentDateTime();
        if (_invocation.file.isEmpty()) {
            const QByteArray bytes = link::to_json(set, count, {}, now);
            // JSON mode parses the text again so that it goes out through _out like other objects.
            // In text mode chopped(1) drops the last byte whatever it is, so the text has to end
            // in a byte that can go, such as a line feed.
            if (_out.json())
                _out.object(Json::parse(bytes.cbegin(), bytes.cend()));
            else
                _out.lines({QString::fromUtf8(bytes.chopped(1))});
            return finish(ExitStatus::Ok);
        }
        if (const std::optional<QString> error =
                link::save_parameter_set(_invocation.file, set, count, {}, now)) {
            _out.error(texts::CANNOT_WRITE_FILE.arg(_invocation.file, *error));
            return finish(ExitStatus::Failure);
        }
        _out.result({texts::DUMPED.arg(_invocation.file).arg(report.values_read)},
                    {{"file", _invocation.file.toStdString()}, {"values", report.values_read}});
        finish(ExitStatus::Ok);
    });
}

void CommandRunner::apply()
{
    // The whole file is checked before the port is opened: a refused file sends nothing.
    const link::ParseResult parsed = link::load_parameter_set(_invocation.file);
    if (!parsed.file)
        return refuse_file(parsed.problems);
    if (!open_port())
        return;
    // The callback copies the parsed file, because parsed is local to this function and may be
    // gone when the read finishes.
    read_everything([this, file = *parsed.file](const link::ReadReport &) {
        // This second check needs the controller's own channel count, so it has to wait for the
        // read; it still comes before anything is written.
        const QList<link::Problem> problems = link::problems_against_controller(
            file.set, file.channel_count, _link.state().global_value(link::funcs::CHANNEL_COUNT));
        if (!problems.isEmpty())
            return refuse_file(problems);
        // Ends in on_written() through the write_finished signal; there is no finish() here.
        _transfer.write(file.set, _invocation.save);
    });
}

// Serves both checks in apply(), the one before the port is opened and the one after. Either way
// the status is the one for wrong usage.
void CommandRunner::refuse_file(const QList<link::Problem> &problems)
{
    _out.error(texts::FILE_REFUSED.arg(_invocation.file));
    for (const link::Problem &problem : problems)
        _out.error(problem_line(problem));
    finish(ExitStatus::Usage);
}

void CommandRunner::on_written(const link::WriteReport &report)
{
    // Counts the frames of the write and of the read-back together, and prints their messages
    // before the report. A lost port ends the command without a report; after silence or a refusal
    // the report still follows, and the status is returned at the end.
    const ExitStatus status = transfer_status(report.failure, report.silent + report.read_back.silent,
                                              report.refused + report.read_back.refused);
    if (status == ExitStatus::PortFailed)
        return finish(status);
    QStringList lines{
        texts::APPLIED.arg(report.written.size()).arg(report.saved ? texts::AND_SAVED : QString())};
    Json parameters = Json::array();
    qsizetype mismatches = 0;
    for (const link::Difference &row : report.verdicts) {
        const QString where =
            row.channel ? QString(link::channel_letter(*row.channel)) + u' ' + row.field : row.field;
        // Mismatches are listed with or without --verify; the option decides only whether they
        // change the exit status.
        if (row.differs) {
            ++mismatches;
            lines.append(texts::MISMATCH.arg(where, row.file_value, row.controller_value));
        }
        parameters.push_back(
            {{"channel",
              row.channel ? Json(QString(link::channel_letter(*row.channel)).toStdString()) : Json(nullptr)},
             {"field", row.field.toStdString()},
             {"file", row.file_value.toStdString()},
             {"controller", row.controller_value.toStdString()},
             {"verdict", row.differs ? "mismatch" : "match"}});
    }
    _out.result(lines, {{"file", _invocation.file.toStdString()},
                        {"written", report.written.size()},
                        {"saved", report.saved},
                        {"parameters", std::move(parameters)}});
    // A refused or unanswered frame takes precedence over a mismatch.
    if (status != ExitStatus::Ok)
        return finish(status);
    if (_invocation.verify && mismatches > 0) {
        _out.error(texts::MISMATCHES.arg(mismatches));
        return finish(ExitStatus::Mismatch);
    }
    finish(ExitStatus::Ok);
}

void CommandRunner::monitor()
{
    if (!open_port())
        return;
    // Printed once, ahead of the first sample. JSON lines name their values themselves.
    if (!_out.json())
        _out.lines({SAMPLE_HEADER});
    monitor_sample();
}

void CommandRunner::monitor_sample()
{
    // Started before the request, so the interval runs from one request to the next and the time
    // for the answer does not add to it.
    _sample_clock.start();
    const CliParameter &current = *cli_parameter_named(QStringLiteral("current"));
    const QString frame = link::frame_channel_read(current.func, link::ALL_CHANNELS);
    // Capturing current by reference works because it refers to an entry of the parameter table,
    // not to a local object; that entry has to outlive the exchange.
    _exchange.run(frame, [this, frame, &current](const link::FrameExchange::Result &result) {
        // A single failed sample ends the monitoring with that failure's status.
        if (result.outcome != link::FrameExchange::Outcome::Answered)
            return finish(failed_exchange(frame, result));
        const QString time = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
        QString line = time;
        Json object = {{"time", time.toStdString()}};
        // Runs over the fixed number of channels, not the controller's count, and fills in 0 mV
        // for a missing value, so that every line has the columns of the header.
        for (int channel = 0; channel < link::CHANNEL_COUNT; ++channel) {
            const qint64 mv = reported(_link.state(), current, channel).value_or(0);
            line += QStringLiteral(",%1,%2").arg(mv).arg(milliamps_text(mv, _invocation.factor));
            object[QString(link::channel_letter(channel)).toStdString()] =
                current_json(mv, _invocation.factor);
        }
        _out.result({line}, object);
        // With an interval of 1000 ms and an answer after 120 ms the timer gets 880. If the
        // exchange took longer than the interval, the difference is negative and the next sample
        // starts without delay.
        _next_sample.start(int(qMax<qint64>(0, _invocation.interval_ms - _sample_clock.elapsed())));
    });
}

void CommandRunner::probe()
{
    if (_invocation.all)
        probe_next(link::names_of(_link.list_ports()) + link::extra_ports_from_environment(), false);
    else
        probe_one();
}

void CommandRunner::probe_one()
{
    if (!open_port())
        return;
    const QString frame = link::frame_global_read(link::funcs::CHANNEL_COUNT);
    _exchange.run(frame, [this, frame](const link::FrameExchange::Result &result) {
        if (result.outcome != link::FrameExchange::Outcome::Answered)
            return finish(failed_exchange(frame, result));
        const qint64 count = _link.state().global_value(link::funcs::CHANNEL_COUNT).value_or(0);
        _out.result({QString::number(count)},
                    {{"port", _invocation.port.toStdString()}, {"channels", count}});
        finish(ExitStatus::Ok);
    });
}

// Handles the first port and passes the rest on to the next call, so the ports are tried one after
// another over the single link. any_answered carries the result along; one answer is enough for
// Ok, and an empty list gives NoAnswer.
void CommandRunner::probe_next(QStringList ports, bool any_answered)
{
    if (ports.isEmpty()) {
        if (!any_answered)
            _out.error(texts::PROBE_ALL_NONE);
        return finish(any_answered ? ExitStatus::Ok : ExitStatus::NoAnswer);
    }
    const QString port = ports.takeFirst();
    const link::ConnectResult opened = _link.open(port, _invocation.baud);
    // A port that cannot be opened is reported and skipped; it does not set the exit status.
    if (!opened.ok) {
        _out.error(texts::CANNOT_OPEN.arg(port, opened.error));
        return probe_next(std::move(ports), any_answered);
    }
    _exchange.run(
        link::frame_global_read(link::funcs::CHANNEL_COUNT),
        [this, port, ports = std::move(ports), any_answered](const link::FrameExchange::Result &result) {
            const bool answered = result.outcome == link::FrameExchange::Outcome::Answered;
            // Ports that stay silent, refuse or get lost add nothing to the output, and the search
            // goes on.
            if (answered) {
                const qint64 count = _link.state().global_value(link::funcs::CHANNEL_COUNT).value_or(0);
                _out.result({QStringLiteral("%1 %2").arg(port).arg(count)},
                            {{"port", port.toStdString()}, {"channels", count}});
            }
            // The link has to be closed before the next call opens another port on it.
            _link.close();
            probe_next(ports, any_answered || answered);
        });
}

// On false the error has been printed and finish() called, so the caller has to return without
// doing anything more.
bool CommandRunner::open_port()
{
    const link::ConnectResult opened = _link.open(_invocation.port, _invocation.baud);
    if (opened.ok)
        return true;
    _out.error(texts::CANNOT_OPEN.arg(_invocation.port, opened.error));
    finish(ExitStatus::PortFailed);
    return false;
}

void CommandRunner::read_everything(ReadDone then)
{
    // Stored before the read starts, so it is in place however soon the read finishes. There is
    // one slot, so a second read must not begin while one is pending.
    _after_read = std::move(then);
    _transfer.read_all();
}

void CommandRunner::on_read(const link::ReadReport &report)
{
    const ExitStatus status = transfer_status(report.failure, report.silent, report.refused);
    // After a failed or incomplete read the continuation is not run, so callers of
    // read_everything() need not check for errors themselves.
    if (status != ExitStatus::Ok)
        return finish(status);
    // The slot is emptied before the call, so the continuation may itself start another read
    // without its new entry being wiped afterwards.
    std::exchange(_after_read, {})(report);
}

// Prints the message that belongs to the outcome and gives the exit status; calling finish() is
// left to the caller. An empty frame suppresses the message about silence, which send_raw() has
// already given.
ExitStatus CommandRunner::failed_exchange(const QString &frame, const link::FrameExchange::Result &result)
{
    switch (result.outcome) {
    case link::FrameExchange::Outcome::Answered:
        return ExitStatus::Ok;
    case link::FrameExchange::Outcome::Silent:
        if (!frame.isEmpty())
            _out.error(texts::NO_ANSWER.arg(_invocation.timeout_ms).arg(frame));
        return ExitStatus::NoAnswer;
    case link::FrameExchange::Outcome::Refused:
        _out.error(texts::ERROR_REPLY.arg(result.refusal ? result.refusal->text : QString()));
        return ExitStatus::ErrorReply;
    case link::FrameExchange::Outcome::PortLost:
        _out.error(texts::PORT_LOST.arg(_invocation.port, result.port_failure));
        return ExitStatus::PortFailed;
    }
    return ExitStatus::Failure;
}

ExitStatus CommandRunner::transfer_status(const std::optional<QString> &failure, const QStringList &silent,
                                          const QList<link::ErrorReply> &refused)
{
    // The link's own failure is preferred over the one in the report. A lost port hides the
    // messages for single frames, which would merely be its consequences.
    if (const std::optional<QString> lost = _link.failure() ? _link.failure() : failure) {
        _out.error(texts::PORT_LOST.arg(_invocation.port, *lost));
        return ExitStatus::PortFailed;
    }
    for (const link::ErrorReply &error : refused)
        _out.error(texts::ERROR_REPLY.arg(error.text));
    for (const QString &frame : silent)
        _out.error(texts::NO_ANSWER.arg(_invocation.timeout_ms).arg(frame));
    // With one refused and two silent frames all three are printed, and the refusal decides the
    // status.
    if (!refused.isEmpty())
        return ExitStatus::ErrorReply;
    return silent.isEmpty() ? ExitStatus::Ok : ExitStatus::NoAnswer;
}

QList<int> CommandRunner::channels_of(const CliParameter &parameter) const
{
    // The -1 stands for the whole controller, as reported() expects, so callers can use one loop
    // for both kinds of parameter.
    if (!parameter.per_channel)
        return {-1};
    QList<int> channels;
    for (const QChar letter : _invocation.channels)
        channels.append(link::channel_index(letter));
    return channels;
}

// Builds the text lines and the JSON object together from the link's state, so it has to be called
// after the answer has arrived. Channel parameters go under "values" by letter, whole-controller
// ones under "value"; what was not reported is missing from both.
CommandRunner::Printed CommandRunner::values_of(const CliParameter &parameter)
{
    Printed printed{{}, {{"parameter", parameter.name.toStdString()}}};
    Json values = Json::object();
    for (const int channel : channels_of(parameter)) {
        const std::optional<qint64> value = reported(_link.state(), parameter, channel);
        if (!value)
            continue;
        const std::optional<QChar> letter =
            channel >= 0 ? std::optional(link::channel_letter(channel)) : std::nullopt;
        printed.lines.append(value_line(parameter, letter, *value, _invocation.factor));
        if (letter)
            values[QString(*letter).toStdString()] = reading_json(parameter, *value, _invocation.factor);
        else
            printed.object["value"] = reading_json(parameter, *value, _invocation.factor);
    }
    if (parameter.per_channel)
        printed.object["values"] = std::move(values);
    return printed;
}

void CommandRunner::finish(ExitStatus status)
{
    // Several callbacks may reach this point; the first status counts and later ones are ignored.
    // The flag is set before the port is touched, so a call made from within the waiting or
    // closing returns at once.
    if (_finished)
        return;
    _finished = true;
    // Gives bytes still waiting to go out a limited time before the port is closed. The signal
    // comes last, when the port is already released.
    _link.wait_written(WRITTEN_WAIT_MS);
    _link.close();
    emit finished(int(status));
}

} // namespace lc::cli
