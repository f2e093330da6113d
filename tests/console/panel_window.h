/*
 * Turns what the window shows into text that a test can compare. The usual path is connect, then
 * snapshot, then deliver with the controller's replies, then changes_since with the earlier
 * snapshot. deliver passes a display frame itself, so the new values can be read as soon as it
 * returns. Controls are looked up again on each call, so no widget pointer is kept between steps.
 */
#pragma once

#include "console/app/controller_session.h"
#include "console/app/light_controller_app.h"
#include "display_time.h"
#include "find_button.h"
#include "recording_dialogs.h"
#include "recording_link.h"
#include "window_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSlider>

#include <memory>

// The real window offscreen with a recording link, plus a snapshot of every control that a reply
// can fill, so a test can name exactly which controls a reply changed. Controls are found by the
// names screen readers announce.
class PanelWindow
{
public:
    PanelWindow()
    {
        auto fake = std::make_unique<RecordingLink>();
        fake->ports = {QStringLiteral("COM3")};
        // The pointer has to be taken before the move below, which leaves fake empty. It does not
        // own the link and is valid only while the app keeps it.
        link = fake.get();
        app =
            std::make_unique<lc::console::LightControllerApp>(std::move(fake), dialogs, nullptr, time.now());
        show_with_ports(*app);
    }

    // Opens the port and forgets the connect traffic.
    void connect()
    {
        button(QStringLiteral("连接"))->click();
        // Commands sent while connecting are dropped, so a later comparison of link->sent sees
        // just what the test itself caused.
        link->sent.clear();
        button(QStringLiteral("清空"))->click();
    }

    // Plays reads of the port, lets the window handle them and shows the values at once instead
    // of at the next display frame.
    void deliver(const QStringList &pieces)
    {
        for (const QString &piece : pieces)
            link->deliver(piece);
        // Events come before the frame: replies still waiting in the event queue would otherwise
        // miss it, and the controls would keep their old values.
        QCoreApplication::processEvents();
        show_reports();
    }
    void show_reports() { time.pass(*app->findChild<lc::console::FrameClock *>()); }

    QPushButton *button(const QString &text, int n = 0) const { return find_button(app.get(), text, n); }
    template <typename Widget> Widget *named(const QString &name) const
    {
        return find_named<Widget>(app.get(), name);
    }
    template <typename Widget> Widget *channel(int idx, const QString &name) const
    {
        // idx counts from 0 but the announced names count from 1, so idx 2 with "亮度" looks up "CH3
        // 亮度".
        return named<Widget>(QStringLiteral("CH%1 ").arg(idx + 1) + name);
    }

    // "name=value" for every reply-filled control that differs from the earlier snapshot.
    QStringList changes_since(const QMap<QString, QString> &before) const
    {
        QStringList changes;
        const QMap<QString, QString> now = snapshot();
        // QMap iterates in key order, so expected lists must be sorted: CH1 before CH2, with "fan"
        // and "global mode" last, as capitals sort before small letters. A key missing from before
        // reads as empty, so an empty map yields each control whose text is not empty.
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (before.value(it.key()) != it.value())
                changes << it.key() + QLatin1Char('=') + it.value();
        }
        return changes;
    }

    QMap<QString, QString> snapshot() const
    {
        QMap<QString, QString> shown;
        shown[QStringLiteral("global mode")] = named<QComboBox>(QStringLiteral("全局模式"))->currentText();
        for (int idx = 0; idx < lc::link::CHANNEL_COUNT; ++idx) {
            const QString ch = QStringLiteral("CH%1 ").arg(idx + 1);
            // The two are compared as text: 80 on both gives "80", while a label of 79 gives
            // "scale 80 label 79", which no expected plain number matches.
            const int scale = channel<QSlider>(idx, QStringLiteral("亮度"))->value();
            const QString number = channel<QLabel>(idx, QStringLiteral("亮度值"))->text();
            // The scale and its number must agree; a disagreement shows in the value.
            shown[ch + QStringLiteral("brightness")] =
                QString::number(scale) == number ? number
                                                 : QStringLiteral("scale %1 label %2").arg(scale).arg(number);
            shown[ch + QStringLiteral("on")] = channel<QCheckBox>(idx, QStringLiteral("开启"))->isChecked()
                                                   ? QStringLiteral("yes")
                                                   : QStringLiteral("no");
            const std::pair<const char *, const char *> combos[] = {
                {"mode", "模式"},        {"level invert", "电平反转"}, {"output invert", "输出反转"},
                {"io source", "信号源"}, {"burst source", "触发源"},   {"edge", "触发边沿"}};
            // The keys are plain ASCII, but the control names are UTF-8 bytes; read as Latin-1
            // they would be garbled and match no control.
            for (const auto &[key, name] : combos)
                shown[ch + QLatin1String(key)] =
                    channel<QComboBox>(idx, QString::fromUtf8(name))->currentText();
            const std::pair<const char *, const char *> entries[] = {{"debounce", "去抖(ms)"},
                                                                     {"trigger delay", "延时(ms)"},
                                                                     {"duration", "持续时间(us)"},
                                                                     {"timer delay", "延迟时间(us)"},
                                                                     {"count", "计数值"}};
            for (const auto &[key, name] : entries)
                shown[ch + QLatin1String(key)] = channel<QLineEdit>(idx, QString::fromUtf8(name))->text();
            shown[ch + QStringLiteral("level")] = channel<QLabel>(idx, QStringLiteral("当前电平"))->text();
            shown[ch + QStringLiteral("output")] = channel<QLabel>(idx, QStringLiteral("输出电平"))->text();
            // The colour is part of the value here, so a reply that changes only the colour is
            // still reported as a change.
            shown[ch + QStringLiteral("current")] =
                coloured(channel<QLabel>(idx, QStringLiteral("电流(mA)")));
            shown[ch + QStringLiteral("sample")] = channel<QLabel>(idx, QStringLiteral("采样(mV)"))->text();
        }
        shown[QStringLiteral("fan")] = coloured(named<QLabel>(QStringLiteral("风扇状态")));
        return shown;
    }

    static QString coloured(const QLabel *label)
    {
        return label->text() + QLatin1Char(' ') +
               label->palette().color(QPalette::WindowText).name().toUpper();
    }

    DisplayTime time;
    RecordingLink *link = nullptr;
    RecordingDialogs dialogs;
    // Declared last and so destroyed first, while the dialogs handed to it still exist.
    std::unique_ptr<lc::console::LightControllerApp> app;
};
