/*
 * Builds the row where the operator picks a port and a baud rate, and turns button clicks into
 * signals for its owner to act on. A port entry has two faces: the text shown, which may carry the
 * device's description, and the bare name kept as item data. replace_ports writes both, and port()
 * leads from the shown text back to the name. A click leaves the connect button as it is until
 * show_open or show_closed is called.
 */
#include "console/app/serial_config_row.h"

#include "console/app/texts.h"
#include "console/look/look.h"
#include "console/panels/read_only_combo.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace lc::console {

namespace {
const QStringList BAUD_RATES = {QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                                QStringLiteral("57600"), QStringLiteral("115200")};
constexpr int CONNECT_GAP_PX = 12;
} // namespace

SerialConfigRow::SerialConfigRow(QWidget *parent)
    : QGroupBox(texts::SERIAL_GROUP, parent), combo_port(new ReadOnlyCombo({}, 14, this)),
      combo_baud(new ReadOnlyCombo(BAUD_RATES, 8, this))
{
    combo_port->setAccessibleName(texts::PORT_NAME);
    combo_baud->setAccessibleName(texts::BAUD_NAME);
    combo_baud->setCurrentText(QStringLiteral("115200"));

    // Each label names its selector, so a screen reader hears the label beside the selector's text.
    QLabel *port_label = plain_label(texts::PORT_LABEL, this);
    port_label->setBuddy(combo_port);
    QLabel *baud_label = plain_label(texts::BAUD_LABEL, this);
    baud_label->setBuddy(combo_baud);
    auto *grid = new QGridLayout(this);
    grid->addWidget(port_label, 0, 0);
    grid->addWidget(combo_port, 0, 1);
    grid->addWidget(add_button(texts::REFRESH, 5, &SerialConfigRow::refresh_requested), 0, 2);
    grid->addWidget(baud_label, 0, 3);
    grid->addWidget(combo_baud, 0, 4);
    btn_conn = add_button(texts::CONNECT, 8, &SerialConfigRow::toggle_requested);
    set_button_colour(btn_conn, colours::GREEN);
    grid->addWidget(btn_conn, 0, 5, Qt::AlignCenter);
    // The column is 2 * 12 = 24 px wider than the button's minimum width, so a centred button of
    // that width has 12 px free on either side.
    grid->setColumnMinimumWidth(5, btn_conn->minimumWidth() + 2 * CONNECT_GAP_PX);
    grid->addWidget(add_button(texts::HELP, 5, &SerialConfigRow::help_requested), 0, 6);
    grid->addWidget(add_button(texts::PROTOCOL, 5, &SerialConfigRow::protocol_requested), 0, 7);
    // Column 8 holds no widget; it takes the spare width and keeps the controls together at the
    // left.
    grid->setColumnStretch(8, 1);
}

QPushButton *SerialConfigRow::add_button(const QString &text, int width_chars,
                                         void (SerialConfigRow::*request)())
{
    auto *button = new QPushButton(text, this);
    set_width_chars(button, width_chars, WidthKind::Button);
    connect(button, &QPushButton::clicked, this, request);
    return button;
}

QString SerialConfigRow::port() const
{
    // "COM3 — USB Serial Device" is found in the list and yields its data, "COM3". A name put
    // there by show_port that matches no entry gives -1 and is returned as shown.
    const QString shown = combo_port->currentText();
    const int listed = combo_port->findText(shown);
    return listed >= 0 ? combo_port->itemData(listed).toString() : shown;
}

int SerialConfigRow::baud() const
{
    return combo_baud->currentText().toInt();
}

void SerialConfigRow::show_port(const QString &name)
{
    combo_port->show_text(name);
}

void SerialConfigRow::replace_ports(const QList<link::PortEntry> &ports)
{
    // Read before the entries are replaced, because the bare name is looked up in the old list's
    // item data.
    const QString chosen = port();
    QStringList shown;
    for (const link::PortEntry &port : ports)
        shown << (port.description.isEmpty() ? port.name
                                             : texts::PORT_ENTRY.arg(port.name, port.description));
    combo_port->replace_entries(shown);
    // The names must follow replace_entries, in the same order as the texts: an entry without data
    // would make port() return an empty string.
    for (int i = 0; i < ports.size(); ++i)
        combo_port->setItemData(i, ports.at(i).name);
    if (ports.isEmpty()) // what stays for the next connect is the port, not its listing
        combo_port->show_text(chosen);
}

void SerialConfigRow::show_open()
{
    btn_conn->setText(texts::DISCONNECT);
    set_button_colour(btn_conn, colours::RED);
}

void SerialConfigRow::show_closed()
{
    btn_conn->setText(texts::CONNECT);
    set_button_colour(btn_conn, colours::GREEN);
}

} // namespace lc::console
