#pragma once

#include "light_controller_sim/frame_scanner.h"

#include <QHash>
#include <QRandomGenerator>
#include <QString>

#include <array>
#include <optional>

namespace lc::sim {

struct FunctionRule;

// One piece of received input and what the controller sends back for it (empty: silence).
struct Exchange
{
    ScannedPiece piece;
    QByteArray reply;
};

// The controller's side of the protocol, without any device: parameters of the four channels,
// the fan, and the reply to every frame. Current samples carry a little noise drawn from a
// seeded generator, so a run is repeatable.
class ControllerModel
{
public:
    // With a state file, saved parameters are loaded from it and every save writes it;
    // without one they live in memory only.
    explicit ControllerModel(quint32 seed, const QString &state_file = {});

    QList<Exchange> receive(QByteArrayView bytes);
    // The reply to one whole frame "S...#"; empty where the controller stays silent.
    QByteArray reply_to(QByteArrayView frame);

    // True after a parameter changed and until the next save; the device saves by itself
    // once it has been quiet for a while, which the owner times.
    bool has_unsaved_changes() const { return _unsaved; }
    // Counts every change of a stored parameter, so the owner can tell a write from a read.
    quint64 changes() const { return _changes; }
    void save();

private:
    using Parameters = QHash<char, qint64>;

    QByteArray channel_reply(const FunctionRule &rule, QByteArrayView body);
    QByteArray global_read(const FunctionRule &rule);
    QByteArray global_write(const FunctionRule &rule, QByteArrayView digits);
    std::optional<qint64> apply_group(const FunctionRule &rule, int channel, QByteArrayView digits);
    qint64 read(char code, int channel);
    void store(char code, int channel, qint64 value);
    bool is_lit(int channel);
    qint64 current_sample_mv(int channel);
    void restore_factory();
    void load();

    FrameScanner _scanner;
    std::array<Parameters, 4> _channels;
    bool _fan_on = true; // on after power-up, never saved
    bool _unsaved = false;
    quint64 _changes = 0;
    QString _state_file;
    QRandomGenerator _random;
};

} // namespace lc::sim
