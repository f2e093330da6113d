// Throughput of the reply reassembler alone: a mixed reply stream cut into random pieces, as the
// port delivers it, fed through append(). Prints the best of several runs in MB/s of processor
// time, so other work on a shared machine does not count. Goal: at least 50 MB/s on one core.

#include "link/protocol.h"
#include "link/reply_reassembler.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>
#include <ctime>
#include <functional>

using namespace lc::link;

namespace {

constexpr qsizetype STREAM_CHARS = 8 * 1000 * 1000;
// bounded() stops short of its argument, so 1 + bounded(64) gives pieces of 1 to 64 characters and
// never an empty one.
constexpr int MAX_PIECE = 64;
constexpr int RUNS = 5;
// At 115200 baud about 1400 characters arrive while a 120 ms hold runs.
constexpr qsizetype CHARS_PER_HOLD = 1400;

// Picks a function letter, then one of eight equally likely draws decides the form: 0 gives the
// AXXXX reply, 1 a lone value without a channel letter, and the other six a reply with channel
// groups. The groups run from index 0 without gaps, so a count of 3 gives channels 0, 1 and 2.
QString random_reply(QRandomGenerator &rng)
{
    static const QString funcs = BACKFILL_FUNCS + QStringLiteral("XZU");
    const QChar func = funcs.at(rng.bounded(funcs.size()));
    switch (rng.bounded(8)) {
    case 0:
        return func + QStringLiteral("AXXXX");
    case 1:
        return func + value_field(rng.bounded(10000));
    default:
        break;
    }
    QString reply = func;
    const int groups = 1 + rng.bounded(CHANNEL_COUNT);
    for (int idx = 0; idx < groups; ++idx) {
        // The + 1 lets TIMER_US_MAX itself be drawn; other functions get 0 to 9999.
        const qint64 value = WIDE_FUNCS.contains(func) ? rng.bounded(TIMER_US_MAX + 1) : rng.bounded(10000);
        reply += channel_letter(idx) + value_field(value);
    }
    return reply;
}

QStringList random_pieces(QRandomGenerator &rng)
{
    QString stream;
    stream.reserve(STREAM_CHARS + 64);
    while (stream.size() < STREAM_CHARS)
        stream += random_reply(rng);
    QStringList pieces;
    for (qsizetype pos = 0; pos < stream.size();) {
        const qsizetype length = 1 + rng.bounded(MAX_PIECE);
        // mid() stops at the end of the stream, so the last piece may be shorter than the length
        // drawn.
        pieces << stream.mid(pos, length);
        pos += length;
    }
    return pieces;
}

struct RunResult
{
    double cpu_seconds;
    double wall_seconds;
    qint64 replies;
};

RunResult run_once(const QStringList &pieces)
{
    qint64 replies = 0;
    std::function<void()> pending_hold;
    // No real timer runs: the hold callback is only stored, and the loop below decides by
    // characters fed when it is due. Both lambdas refer to locals declared before the reassembler,
    // which therefore outlive it.
    ReplyReassembler reassembler(
        [&](const Reply &) { ++replies; },
        [&](int, std::function<void()> callback) { pending_hold = std::move(callback); });

    qsizetype since_hold = 0;
    QElapsedTimer wall;
    wall.start();
    const std::clock_t cpu_start = std::clock();
    for (const QString &piece : pieces) {
        reassembler.append(piece);
        if (!pending_hold)
            continue;
        since_hold += piece.size();
        if (since_hold >= CHARS_PER_HOLD) {
            // The slot is emptied before the call, so a new hold requested from inside the
            // callback is kept instead of being wiped afterwards.
            std::exchange(pending_hold, {})();
            since_hold = 0;
        }
    }
    if (pending_hold)
        pending_hold();
    return {double(std::clock() - cpu_start) / CLOCKS_PER_SEC, wall.nsecsElapsed() / 1e9, replies};
}

} // namespace

int main()
{
    // A fixed seed repeats the same stream and cuts at each start, which keeps results comparable.
    QRandomGenerator rng(20240611);
    const QStringList pieces = random_pieces(rng);
    qsizetype chars = 0;
    for (const QString &piece : pieces)
        chars += piece.size();

    RunResult best{1e9, 1e9, 0};
    for (int run = 0; run < RUNS; ++run) {
        const RunResult result = run_once(pieces);
        // The whole result is taken over, so the wall time printed belongs to the run with the
        // least processor time and may not be the shortest.
        if (result.cpu_seconds < best.cpu_seconds)
            best = result;
    }
    const double mb_per_s = chars / best.cpu_seconds / 1e6;
    std::printf("reassembler: %lld chars in %lld pieces (1-%d chars), %lld replies\n",
                static_cast<long long>(chars), static_cast<long long>(pieces.size()), MAX_PIECE,
                static_cast<long long>(best.replies));
    std::printf("best of %d: %.3f s processor (%.3f s wall), %.1f MB/s, %.2f M replies/s (goal >= 50 MB/s)\n",
                RUNS, best.cpu_seconds, best.wall_seconds, mb_per_s, best.replies / best.cpu_seconds / 1e6);
    return 0;
}
