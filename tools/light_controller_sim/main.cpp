// A four-channel light controller on a pseudo-terminal: prints the terminal's path as its first
// line, answers every frame as the device does, and serves until SIGTERM, SIGINT or SIGHUP.

#include "light_controller_sim/controller_model.h"
#include "light_controller_sim/frame_log.h"
#include "light_controller_sim/pseudo_terminal.h"
#include "light_controller_sim/reply_flood.h"
#include "light_controller_sim/reply_writer.h"
#include "light_controller_sim/stable_link.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

using namespace lc::sim;

namespace {

// The controller writes its flash once parameters have been left alone this long.
constexpr int AUTOSAVE_QUIET_MS = 500;
constexpr int USAGE_ERROR = 2;

// Settings from the command line. An empty path leaves its feature off, and a flood rate of 0
// starts no unsolicited replies.
struct Options
{
    WireShape shape;
    QString link;
    QString frames;
    QString state;
    double flood = 0;
    quint32 seed = 0;
    bool seed_given = false;
};

// Writes to stderr because standard output carries the terminal's path, and hands the status back
// so that main can report and return in one statement.
int fail(const QString &message, int status = 1)
{
    std::fprintf(stderr, "light_controller_sim: %s\n", qPrintable(message));
    return status;
}

std::optional<Chunking> chunking_named(const QString &name)
{
    if (name == u"whole")
        return Chunking::Whole;
    if (name == u"random")
        return Chunking::Random;
    if (name == u"byte")
        return Chunking::Byte;
    return std::nullopt;
}

std::optional<Options> parse_options(const QCoreApplication &app, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulates the four-channel light controller on a pseudo-terminal.\n"
                       "Prints the terminal's path as its first line, then serves until SIGTERM or SIGINT."));
    parser.addHelpOption();
    const QCommandLineOption chunks(QStringLiteral("chunks"),
                                    QStringLiteral("Reply pieces: whole, random or byte."),
                                    QStringLiteral("how"), QStringLiteral("whole"));
    const QCommandLineOption latency(QStringLiteral("latency"), QStringLiteral("Delay before each reply."),
                                     QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption noise(QStringLiteral("noise"),
                                   QStringLiteral("Chance (0 to 1) of line noise before a reply."),
                                   QStringLiteral("p"), QStringLiteral("0"));
    const QCommandLineOption link(QStringLiteral("link"), QStringLiteral("Symbolic link to the terminal."),
                                  QStringLiteral("path"));
    const QCommandLineOption frames(QStringLiteral("frames"),
                                    QStringLiteral("Append every frame received to this file, one a line."),
                                    QStringLiteral("file"));
    const QCommandLineOption flood(QStringLiteral("flood"),
                                   QStringLiteral("Unsolicited replies per second, at most the line rate."),
                                   QStringLiteral("rate"), QStringLiteral("0"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed for every random choice."),
                                  QStringLiteral("n"));
    const QCommandLineOption state(QStringLiteral("state"),
                                   QStringLiteral("Keep saved parameters in this file."),
                                   QStringLiteral("file"));
    parser.addOptions({chunks, latency, noise, link, frames, flood, seed, state});
    // Help and unknown options end the process inside this call; only unacceptable values are
    // reported through the error string.
    parser.process(app);

    // Every number must parse and lie within its bounds; the first one that does not is named.
    QStringList invalid;
    // A bad value is noted but still returned, so the options may hold unusable numbers until the
    // check of the invalid list rejects them. The order of the calls decides which option is
    // named: with --latency=-1 --noise=2 it is --latency.
    const auto number = [&](const QCommandLineOption &option, double low, double high) {
        bool ok = false;
        const double value = parser.value(option).toDouble(&ok);
        if (!ok || value < low || value > high)
            invalid.append(QStringLiteral("--") + option.names().constFirst());
        return value;
    };
    Options options;
    const auto chunking = chunking_named(parser.value(chunks));
    if (!chunking)
        invalid.append(QStringLiteral("--chunks"));
    options.shape.latency_ms = int(number(latency, 0, 60000));
    options.shape.noise = number(noise, 0, 1);
    options.flood = number(flood, 0, 1e6);
    options.seed_given = parser.isSet(seed);
    // A double holds every 32-bit integer exactly, so the seed loses nothing on its way through
    // number().
    options.seed =
        options.seed_given ? quint32(number(seed, 0, UINT32_MAX)) : QRandomGenerator::global()->generate();
    options.link = parser.value(link);
    options.frames = parser.value(frames);
    options.state = parser.value(state);
    if (!invalid.isEmpty()) {
        *error = QStringLiteral("invalid value for %1; see --help").arg(invalid.constFirst());
        return std::nullopt;
    }
    // Dereferenced only now, because an unknown name has put --chunks in the invalid list and
    // returned above.
    options.shape.chunking = *chunking;
    return options;
}

// Global because a signal handler receives no context pointer. The event loop watches index 0, and
// the handler writes to index 1.
int quit_pipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed. The
// result can be ignored: if the pipe is full, earlier bytes are already waiting to wake the loop.
extern "C" void request_quit(int)
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(quit_pipe[1], &byte, 1);
}

// The handler only writes to a pipe; the event loop sees it and quits, so the link is removed
// by ordinary destructors rather than inside a signal handler.
bool quit_on_termination_signals(QCoreApplication &app)
{
    // The pipe has to exist before the handlers are installed, since they write to it.
    // Non-blocking mode keeps a full pipe from stalling a handler. A signal that comes before
    // exec() leaves its byte in the pipe, and the loop finds it on starting.
    if (::pipe2(quit_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto *notifier = new QSocketNotifier(quit_pipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = request_quit;
    sigemptyset(&action.sa_mask);
    // Lets interrupted calls such as read() resume where the system supports it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

// Reads what the host wrote until the terminal has nothing more; false on a failure that
// leaves nothing to serve.
bool serve_input(int master, ControllerModel &model, FrameLog &log, ReplyWriter &writer, QTimer &autosave)
{
    char buffer[4096];
    for (;;) {
        const ssize_t size = ::read(master, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR)
            continue;
        // The normal way out, which relies on a non-blocking descriptor; a blocking one would hold
        // the event loop inside read() once the input ran dry.
        if (size < 0 && errno == EAGAIN)
            return true;
        if (size <= 0)
            return false;
        // Writing a value that is already stored does not count as a change: a second SLA0100#
        // leaves the counter as it was and the timer alone.
        const quint64 changes_before = model.changes();
        for (const Exchange &exchange : model.receive(QByteArrayView(buffer, size))) {
            // Logged before the reply is sent, so a client that has its answer can already find
            // the frame in the log.
            log.record(exchange.piece);
            if (!exchange.reply.isEmpty())
                writer.send(exchange.reply);
        }
        // Only a change restarts the quiet period; reads in between do not put the save off.
        if (model.changes() != changes_before)
            autosave.start();
    }
}

} // namespace

// The setup order follows the dependencies: signals are caught before the link exists, so that a
// termination request does not leave it behind, and the link needs the terminal's path. After
// exec() returns, the locals are destroyed in reverse order, so the flood goes before the writer
// and model it was given, and the link before the terminal.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("light_controller_sim"));

    QString error;
    const std::optional<Options> options = parse_options(app, &error);
    if (!options)
        return fail(error, USAGE_ERROR);
    if (!quit_on_termination_signals(app))
        return fail(QStringLiteral("cannot catch signals"));

    PseudoTerminal terminal;
    if (!terminal.open(&error))
        return fail(error);
    FrameLog log;
    if (!options->frames.isEmpty() && !log.open(options->frames, &error))
        return fail(options->frames + QStringLiteral(": ") + error);
    StableLink link;
    if (!options->link.isEmpty() && !link.publish(options->link, terminal.slave_path(), &error))
        return fail(error);

    // Printed only once the terminal is open and any link is published, so a reader of this line
    // can use either path at once.
    std::printf("%s\n", qPrintable(terminal.slave_path()));
    // Standard output to a pipe is normally block-buffered; without the flush, a parent process
    // waiting for the path would see nothing.
    std::fflush(stdout);
    // Reports the drawn seed so that the run can be repeated by passing it to --seed.
    if (!options->seed_given)
        std::fprintf(stderr, "light_controller_sim: seed %u\n", options->seed);

    ControllerModel model(options->seed, options->state);
    // A neighbouring seed keeps the writer from drawing the same sequence as the model, while both
    // still follow from the one option. For 4294967295 the unsigned sum wraps to 0.
    ReplyWriter writer(terminal.master(), options->shape, options->seed + 1);
    QTimer autosave;
    // Starting a running timer begins its 500 ms afresh, so a burst of changes leads to one save
    // after the last of them.
    autosave.setSingleShot(true);
    autosave.setInterval(AUTOSAVE_QUIET_MS);
    QObject::connect(&autosave, &QTimer::timeout, [&model] { model.save(); });

    QSocketNotifier input(terminal.master(), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        if (!serve_input(terminal.master(), model, log, writer, autosave)) {
            // Disabled first, because a descriptor that stays readable would activate the notifier
            // again. The status returned by fail() is unused here; exit(1) sets the one that
            // exec() returns.
            input.setEnabled(false);
            fail(QStringLiteral("the terminal failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            QCoreApplication::exit(1);
        }
    });
    // Declared outside the condition so that the flood lives as long as the event loop runs.
    std::optional<ReplyFlood> flood;
    if (options->flood > 0)
        flood.emplace(model, writer, options->flood);

    // Returns 0 after a termination signal, through quit(), and 1 after a terminal failure.
    return QCoreApplication::exec();
}
