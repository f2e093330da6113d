#pragma once

#include "find_button.h"

#include "console/advanced_panel.h"
#include "console/channel_panel.h"
#include "console/command_bar.h"
#include "console/current_monitor_panel.h"
#include "console/light_controller_app.h"
#include "console/read_only_combo.h"
#include "recording_dialogs.h"
#include "recording_link.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSlider>

#include <memory>

// The real window offscreen with a recording link, plus a snapshot of every control that a reply
// can fill, so a test can name exactly which controls a reply changed.
class PanelWindow
{
public:
    PanelWindow()
    {
        auto fake = std::make_unique<RecordingLink>();
        fake->ports = {QStringLiteral("COM3")};
        link = fake.get();
        app = std::make_unique<lc::console::LightControllerApp>(std::move(fake), &dialogs);
        app->show();
    }

    // Opens the port and forgets the connect traffic.
    void connect()
    {
        app->btn_conn->click();
        link->sent.clear();
        app->clear_log();
    }

    // Plays reads of the port and lets the window handle them.
    void deliver(const QStringList &pieces)
    {
        for (const QString &piece : pieces)
            link->deliver(piece);
        QCoreApplication::processEvents();
    }

    lc::console::ChannelPanel *panel(int idx) const { return app->ch_panels.at(idx); }
    lc::console::AdvancedPanel *adv() const { return app->adv; }
    lc::console::CurrentMonitorPanel *monitor() const { return app->monitor; }

    // The idx-th button with this text on the given page (a notebook tab, a panel).
    static QPushButton *button(QWidget *page, const QString &text, int idx = 0)
    {
        return find_button(page, text, idx);
    }

    // "name=value" for every reply-filled control that differs from the earlier snapshot.
    QStringList changes_since(const QMap<QString, QString> &before) const
    {
        QStringList changes;
        const QMap<QString, QString> now = snapshot();
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (before.value(it.key()) != it.value())
                changes << it.key() + QLatin1Char('=') + it.value();
        }
        return changes;
    }

    QMap<QString, QString> snapshot() const
    {
        QMap<QString, QString> shown;
        shown[QStringLiteral("global mode")] = app->command_bar()->var_gmode();
        for (int idx = 0; idx < lc::link::CHANNEL_COUNT; ++idx) {
            const QString ch = QStringLiteral("CH%1 ").arg(idx + 1);
            const lc::console::ChannelPanel *p = panel(idx);
            const QString label = p->lbl_bri->text();
            // The scale and its number must agree; a disagreement shows in the value.
            shown[ch + QStringLiteral("brightness")] =
                QString::number(p->var_bri->value()) == label
                    ? label
                    : QStringLiteral("scale %1 label %2").arg(p->var_bri->value()).arg(label);
            shown[ch + QStringLiteral("on")] =
                p->var_on->isChecked() ? QStringLiteral("yes") : QStringLiteral("no");
            shown[ch + QStringLiteral("mode")] = p->combo_mode->currentText();

            const auto &trig = adv()->trig_widgets[idx];
            shown[ch + QStringLiteral("debounce")] = trig.debounce->text();
            shown[ch + QStringLiteral("trigger delay")] = trig.delay->text();
            shown[ch + QStringLiteral("level invert")] = trig.invert->currentText();
            shown[ch + QStringLiteral("level")] = trig.level->text();
            const auto &io = adv()->io_widgets[idx];
            shown[ch + QStringLiteral("output invert")] = io.invert->currentText();
            shown[ch + QStringLiteral("io source")] = io.source->currentText();
            shown[ch + QStringLiteral("output")] = io.output->text();
            const auto &timer = adv()->timer_widgets[idx];
            shown[ch + QStringLiteral("duration")] = timer.duration->text();
            shown[ch + QStringLiteral("timer delay")] = timer.delay->text();
            const auto &burst = adv()->burst_widgets[idx];
            shown[ch + QStringLiteral("count")] = burst.count->text();
            shown[ch + QStringLiteral("burst source")] = burst.source->currentText();
            shown[ch + QStringLiteral("edge")] = burst.edge->currentText();

            const auto &cell = monitor()->cells[idx];
            shown[ch + QStringLiteral("current")] = coloured(cell.ma);
            shown[ch + QStringLiteral("sample")] = cell.mv->text();
        }
        shown[QStringLiteral("fan")] = coloured(adv()->lbl_fan);
        return shown;
    }

    static QString coloured(const QLabel *label)
    {
        return label->text() + QLatin1Char(' ') +
               label->palette().color(QPalette::WindowText).name().toUpper();
    }

    RecordingLink *link = nullptr;
    RecordingDialogs dialogs;
    std::unique_ptr<lc::console::LightControllerApp> app;
};
