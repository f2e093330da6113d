#pragma once

#include "console/app/controller_session.h"
#include "console/app/light_controller_app.h"
#include "console/log/log_pane.h"
#include "find_button.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>

// What the main window shows, read where an operator or a screen reader finds it: the traffic
// log, the connection state and the status bar's last progress or result message.
inline QString log_text(const lc::console::LightControllerApp &app)
{
    return app.findChild<lc::console::LogPane *>()->text();
}
inline QString status_text(lc::console::LightControllerApp &app)
{
    return find_named<QLabel>(&app, QStringLiteral("连接状态"))->text();
}
inline QString message_text(lc::console::LightControllerApp &app)
{
    return find_named<QLabel>(&app, QStringLiteral("状态消息"))->text();
}

// The window's controller session, for a test that sends through the gate as a control does or
// watches the state the controls show.
inline lc::console::ControllerSession &session_of(const lc::console::LightControllerApp &app)
{
    return *app.findChild<lc::console::ControllerSession *>();
}

// Shows the window and waits for it to list the ports, which it does once it has been painted.
inline void show_with_ports(lc::console::LightControllerApp &app)
{
    app.show();
    const auto *ports = find_named<QComboBox>(&app, QStringLiteral("串口"));
    for (QDeadlineTimer deadline(1000); ports->count() == 0 && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
