/*
 * Runs whole parameter transfers against a simulated controller and checks both the resulting
 * report and the frames that reached the controller. A station ties together the simulator, a link
 * opened on its port and a transfer whose frames pass through a hook, where a test can lose a
 * frame or cut the power. Transfers run asynchronously: a helper starts one, waits for its
 * finished signal and hands the report back. A station must be connected first, and a write is
 * preceded by a read, because the frames to send depend on the values the link already knows.
 */
#include "link/controller_link.h"
#include "link/parameter_transfer.h"
#include "link/serial_comm.h"
#include "simulated_controller.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace lc::link;
using namespace Qt::StringLiterals;

// Lets the reports be stored in a QVariant, which is how QSignalSpy keeps signal arguments;
// read_all and write take them out again with value<>().
Q_DECLARE_METATYPE(lc::link::ReadReport)
Q_DECLARE_METATYPE(lc::link::WriteReport)

namespace {

constexpr int SEED = 1216;
// An upper limit for one whole transfer, not for one frame.
constexpr int FINISH_WAIT_MS = 15000;
// Z, fifteen per-channel functions for four channels, the fan.
constexpr int EVERY_VALUE = 1 + 15 * 4 + 1;

void fail_at_once() noexcept
{
    qFatal("a transfer's handler failed");
}

// A simulated controller on its pseudo-terminal and a link connected to it, with a transfer whose
// frames go through a sender the test can cut short.
struct Station
{
    // The sender reads swallowed and dies_on, which are constructed after the transfer, so it may
    // only run once the station is complete. It also holds this, so a station must stay where it
    // was created.
    explicit Station(const QStringList &options = {})
        : sim(options, SEED), link(std::make_unique<SerialComm>()),
          transfer(
              link, [this](const QString &frame) { return send(frame); }, fail_at_once)
    {
    }

    // Stands between transfer and link. An empty result means the frame counts as sent; a text is
    // the reason why it was not.
    std::optional<QString> send(const QString &frame)
    {
        if (frame == dies_on)
            sim.kill(); // the controller loses power as the frame goes out, and never answers it
        if (swallowed.contains(frame) || frame == dies_on)
            return std::nullopt; // as if sent, but the controller never sees it
        return link.try_send(frame);
    }

    // The port is opened only if the simulator has started.
    bool connect() { return sim.started() && link.open(sim.port(), 115200).ok; }

    // Frames sent directly, each waited for, to give the controller other values than its own.
    void set_up(const QStringList &frames)
    {
        for (const QString &frame : frames) {
            // The spy has to exist before the frame goes out, or a quick reply could be missed. A
            // failing QVERIFY leaves only this helper, so the test itself goes on but is already
            // marked as failed.
            QSignalSpy replied(&link, &ControllerLink::replied);
            QVERIFY(link.send(frame));
            QVERIFY(replied.wait(5000));
        }
        // Fetching the frames empties the simulator's list, so a later call shows only what came
        // after the set-up.
        sim.new_frames();
    }

    ReadReport read_all()
    {
        QSignalSpy done(&transfer, &ParameterTransfer::read_finished);
        transfer.read_all();
        // Without an end in time, a made-up report with the failure "no end" is returned, so the
        // test's checks on failure or content break instead of hanging.
        if (!done.wait(FINISH_WAIT_MS))
            return {-1, {}, {}, u"no end"_s};
        return done.constFirst().constFirst().value<ReadReport>();
    }

    WriteReport write(const ParameterSet &file, bool save_after = false)
    {
        // As in read_all, the spy is in place before the transfer starts, so even an end reported
        // at once is caught.
        QSignalSpy done(&transfer, &ParameterTransfer::write_finished);
        transfer.write(file, save_after);
        if (!done.wait(FINISH_WAIT_MS))
            return {{}, {}, {}, u"no end"_s};
        return done.constFirst().constFirst().value<WriteReport>();
    }

    // The order matters: members are built from top to bottom, and the transfer needs the finished
    // link. They go in reverse, so the transfer is gone before its link and the link before the
    // simulator.
    SimulatedController sim;
    ControllerLink link;
    ParameterTransfer transfer;
    QStringList swallowed;
    QString dies_on;
};

// Keeps only the differing verdicts, as "A.debounce_ms=1000/5000" with the controller's value
// first. An empty list means every compared value arrived.
QStringList mismatches(const WriteReport &report)
{
    QStringList found;
    for (const Difference &row : report.verdicts) {
        if (row.differs) {
            const QString where = row.channel ? QString(channel_letter(*row.channel)) + u'.' : QString();
            found.append(where + row.field + u'=' + row.controller_value + u'/' + row.file_value);
        }
    }
    return found;
}

ParameterSet set_of(const QList<std::tuple<int, QChar, qint64>> &values)
{
    ParameterSet set;
    for (const auto &[channel, func, value] : values)
        set.channels[channel][func] = value;
    return set;
}

} // namespace

class ParameterTransferTest : public QObject
{
    Q_OBJECT

private slots:
    void readAll_fillsEveryValueOfTheController();
    void readAll_silentFunctionListedAndReadGoesOn();
    void copy_throughFile_secondControllerEqualAfterWrite();
    void write_clampedValueShowsAsMismatch();
    void write_saveAfterSendsSaveFrameLast();
    void write_controllerKilledMidWrite_endsAtOnceAsLostPort();
    void stop_midRead_sendsNothingMore();
};

void ParameterTransferTest::readAll_fillsEveryValueOfTheController()
{
    Station station;
    QVERIFY(station.connect());
    // One frame sets all four channels, here to 10, 20, 30 and 40; below, channel 3 (D) must read
    // back as 40.
    station.set_up({u"SLA0010B0020C0030D0040#"_s, u"SOB00250000#"_s});

    const ReadReport report = station.read_all();

    QCOMPARE(report.failure, std::nullopt);
    QCOMPARE(report.silent, QStringList());
    // The sum is 1 + 60 + 1 = 62 values.
    QCOMPARE(report.values_read, EVERY_VALUE);
    const ControllerState &state = station.link.state();
    QCOMPARE(state.channel_value(u'L', 3), 40);
    QCOMPARE(state.channel_value(u'O', 1), 250000);
    QCOMPARE(state.global_value(u'Z'), 4);
    QVERIFY(state.global_value(u'F').has_value());
    // The controller must have received the read frames in order, with none repeated or added.
    QCOMPARE(station.sim.new_frames(), station.transfer.read_frames());
}

void ParameterTransferTest::readAll_silentFunctionListedAndReadGoesOn()
{
    Station station;
    QVERIFY(station.connect());
    // The first frame asks for J on all four channels, the second for the fan. The controller
    // never sees either, so neither gets an answer.
    station.swallowed = {u"SJABCD#"_s, u"SF#"_s};

    const ReadReport report = station.read_all();

    QCOMPARE(report.silent, station.swallowed);
    // Four J values and one fan value are missing: 62 - 4 - 1 = 57.
    QCOMPARE(report.values_read, EVERY_VALUE - 4 - 1);
    QVERIFY(station.link.state().channel_value(u'Y', 0).has_value()); // read after the silent J
}

void ParameterTransferTest::copy_throughFile_secondControllerEqualAfterWrite()
{
    Station first;
    QVERIFY(first.connect());
    first.set_up({u"SLA0001B0002C0003D0004#"_s, u"STB0002#"_s, u"SWC0001#"_s, u"SGA0500#"_s, u"SHD0999#"_s,
                  u"SIB0001#"_s, u"SKC0001#"_s, u"SMA0002#"_s, u"SOA00123456#"_s, u"SPD00000042#"_s,
                  u"SRB0007#"_s, u"SVA0000#"_s, u"SYD0001#"_s, u"SF0000#"_s});
    QCOMPARE(first.read_all().silent, QStringList());
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"产线 参数/工位 1.json"_s);
    // The path has a subfolder that saving would not create.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QCOMPARE(save_parameter_set(path, from_state(first.link.state()), file_channel_count(first.link.state()),
                                {}, QDateTime::currentDateTime()),
             std::nullopt);
    const ParseResult loaded = load_parameter_set(path);
    QVERIFY(loaded.file);

    Station second;
    QVERIFY(second.connect());
    // The second controller is read first, because write_frames leaves out values that are already
    // equal and treats unread ones as differing.
    QCOMPARE(second.read_all().silent, QStringList());
    second.sim.new_frames();
    // Worked out before the write, since the transfer updates the same state and the differences
    // would then be gone.
    const QStringList expected_frames = write_frames(loaded.file->set, second.link.state());
    QVERIFY(expected_frames.contains(u"SWC0001#"_s));
    const WriteReport report = second.write(loaded.file->set);

    QCOMPARE(report.failure, std::nullopt);
    QCOMPARE(report.written, expected_frames);
    QCOMPARE(report.silent, QStringList());
    QCOMPARE(mismatches(report), QStringList());
    // One fan row and thirteen storable functions on four channels give 53 rows.
    QCOMPARE(report.verdicts.size(), 1 + 13 * 4);
    // After the write frames come all read frames again: the verdicts rest on values read back,
    // not on the frames sent.
    QCOMPARE(second.sim.new_frames(), expected_frames + second.transfer.read_frames());
    QCOMPARE(from_state(second.link.state()), loaded.file->set);
}

void ParameterTransferTest::write_clampedValueShowsAsMismatch()
{
    Station station;
    QVERIFY(station.connect());
    station.read_all();

    // The controller limits three of the four values: 5000 becomes 1000, 30000001 becomes 30000000
    // and 0 becomes 1. Only 77 arrives unchanged. This is a mismatch in the verdicts and not a
    // failure of the transfer.
    const WriteReport report =
        station.write(set_of({{0, u'G', 5000}, {1, u'L', 77}, {2, u'O', 30000001}, {3, u'R', 0}}));

    QCOMPARE(report.failure, std::nullopt);
    QCOMPARE(mismatches(report), (QStringList{u"A.debounce_ms=1000/5000"_s,
                                              u"C.on_time_us=30000000/30000001"_s, u"D.burst_count=1/0"_s}));
    QCOMPARE(station.link.state().channel_value(u'L', 1), 77);
}

void ParameterTransferTest::write_saveAfterSendsSaveFrameLast()
{
    Station station;
    QVERIFY(station.connect());
    station.read_all();
    station.sim.new_frames();

    const WriteReport report = station.write(set_of({{0, u'L', 12}}), true);

    QVERIFY(report.saved);
    QStringList received;
    // The two extra frames are the one write and the save. The condition is evaluated repeatedly
    // until it holds, and each pass adds only frames not yet fetched, so late ones are collected
    // without counting any twice.
    QTRY_VERIFY((received += station.sim.new_frames()).size() == 2 + station.transfer.read_frames().size());
    QCOMPARE(received.constLast(), ParameterTransfer::SAVE_FRAME);
}

void ParameterTransferTest::write_controllerKilledMidWrite_endsAtOnceAsLostPort()
{
    Station station;
    QVERIFY(station.connect());
    station.read_all();
    // Far beyond the test's wait: a transfer that waited out the frame in flight would not end.
    station.transfer.set_answer_timeout(10 * 60 * 1000);
    ParameterSet file;
    // Each function takes all four channels in one frame, so L, G, H and R make four frames; the
    // size check below confirms that none was skipped as equal.
    for (int channel = 0; channel < lc::link::CHANNEL_COUNT; ++channel)
        file.channels[channel] = {{u'L', 10 + channel}, {u'G', 20}, {u'H', 30}, {u'R', 40}};
    const QStringList frames = write_frames(file, station.link.state());
    QCOMPARE(frames.size(), 4);
    // The power goes as the second frame is sent, leaving one frame answered, one in flight and
    // two not sent.
    station.dies_on = frames.at(1);

    const WriteReport report = station.write(file, true);

    QCOMPARE(report.end, TransferEnd::PortLost);
    QVERIFY(station.link.failure().has_value());
    QCOMPARE(report.failure, station.link.failure()); // the port's reason, not a write's
    QCOMPARE(report.written, frames.mid(0, 2));       // the frame in flight counts as written
    QCOMPARE(report.silent, QStringList());           // and is not taken for silence
    QCOMPARE(report.unwritten, frames.mid(2));
    QVERIFY(!report.saved);
    // With the port gone nothing can be read back, so there are no verdicts.
    QCOMPARE(report.verdicts, QList<Difference>());
}

void ParameterTransferTest::stop_midRead_sendsNothingMore()
{
    Station station;
    QVERIFY(station.connect());
    QSignalSpy done(&station.transfer, &ParameterTransfer::read_finished);
    // The stop comes from inside the transfer's own progress signal, after the second step, so the
    // transfer has to cope with being ended while it is still handling a reply.
    QObject::connect(&station.transfer, &ParameterTransfer::progress, &station.transfer,
                     [&station](int done) {
                         if (done == 2)
                             station.transfer.stop(u"串口已断开"_s);
                     });

    station.transfer.read_all();

    QVERIFY(done.wait(FINISH_WAIT_MS));
    const ReadReport report = done.constFirst().constFirst().value<ReadReport>();
    QCOMPARE(report.end, TransferEnd::Stopped);
    QCOMPARE(report.failure, u"串口已断开"_s);
    // Two frames were sent, so the report must list the rest, from index 2 on, as unsent.
    QCOMPARE(report.unsent, station.transfer.read_frames().mid(2));
    QVERIFY(!station.transfer.busy());
    // Gives a frame sent after the stop time to reach the simulator; checking at once could miss
    // it.
    QTest::qWait(100);
    QCOMPARE(station.sim.new_frames(), station.transfer.read_frames().mid(0, 2));
}

QTEST_GUILESS_MAIN(ParameterTransferTest)
#include "parameter_transfer_test.moc"
