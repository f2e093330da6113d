#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace lc::sim {

class ControllerModel;
class ReplyWriter;

// Unsolicited replies, as a controller answering a busy host would send them, at a steady
// rate that never exceeds what the line can carry. For benchmarks of the receiving side.
class ReplyFlood : public QObject
{
    Q_OBJECT

public:
    ReplyFlood(ControllerModel &model, ReplyWriter &writer, double replies_per_second,
               QObject *parent = nullptr);

private:
    void tick();

    ControllerModel &_model;
    ReplyWriter &_writer;
    double _rate;
    double _reply_credit = 0;
    double _byte_credit = 0;
    qsizetype _next_frame = 0;
    QElapsedTimer _clock;
    QTimer _timer;
};

} // namespace lc::sim
