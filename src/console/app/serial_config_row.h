#pragma once

#include "link/serial_link.h"

#include <QGroupBox>

class QPushButton;

namespace lc::console {

class ReadOnlyCombo;

// The "串口配置" row: port and baud selectors, the connect button and the documentation buttons.
// It only shows and asks; the window connects, disconnects and lists the ports.
class SerialConfigRow : public QGroupBox
{
    Q_OBJECT

public:
    explicit SerialConfigRow(QWidget *parent = nullptr);

    // The name of the port chosen, as it is opened.
    QString port() const;
    int baud() const;
    // Shows a port name whether or not it is listed (a port given on start, a vanished one).
    void show_port(const QString &name);
    // The first listed port is selected; with none, the name shown stays for the next connect. A
    // port whose device has a name of its own is listed with it ("COM3 — USB Serial Device").
    void replace_ports(const QList<link::PortEntry> &ports);
    void show_open();
    void show_closed();

signals:
    void refresh_requested();
    void toggle_requested();
    void help_requested();
    void protocol_requested();

private:
    QPushButton *add_button(const QString &text, int width_chars, void (SerialConfigRow::*request)());

    ReadOnlyCombo *combo_port;
    ReadOnlyCombo *combo_baud;
    QPushButton *btn_conn = nullptr;
};

} // namespace lc::console
