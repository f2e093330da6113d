#include "link/controller_link.h"

#include "link/link_texts.h"
#include "link/wire_codec.h"

#include <QTimer>

namespace lc::link {

ControllerLink::ControllerLink(std::unique_ptr<SerialLink> comm, FailureHandler on_failure, QObject *parent)
    : QObject(parent), _comm(std::move(comm)), _on_failure(on_failure),
      _reassembler(
          [this](const Reply &reply) {
              _dispatcher._apply_response(reply);
              emit replied(reply);
          },
          [this](int ms, std::function<void()> callback) {
              QTimer::singleShot(ms, this, catching(std::move(callback), _on_failure));
          },
          [this](const ErrorReply &error) { emit error_replied(error); })
{
    // The link reads on this thread already: each read goes straight down the receive path.
    _comm->set_handler_failure(_on_failure);
    _comm->set_recv_callback(catching([this](const QString &data) { receive(data); }, _on_failure));
    // The port reports its failure inside its own error signal; a receiver may close the link or
    // open a box, so the announcement waits for the event loop. A failure that a disconnect has
    // already cleared is not announced.
    _comm->set_failure_callback([this](const QString &reason) {
        QMetaObject::invokeMethod(this,
                                  catching(
                                      [this, reason] {
                                          if (_comm->failure())
                                              emit port_failed(reason);
                                      },
                                      _on_failure),
                                  Qt::QueuedConnection);
    });
}

QList<PortEntry> ControllerLink::list_ports() const
{
    return _comm->list_ports();
}

ConnectResult ControllerLink::open(const QString &port, int baud)
{
    return _comm->connect(port, baud);
}

void ControllerLink::close()
{
    _comm->disconnect();
}

bool ControllerLink::reopen()
{
    return _comm->reopen();
}

bool ControllerLink::is_connected() const
{
    return _comm->is_connected();
}

bool ControllerLink::send(const QString &frame)
{
    return _comm->send(frame);
}

std::optional<QString> ControllerLink::try_send(const QString &frame)
{
    try {
        if (!send(frame))
            return texts::PORT_NOT_OPEN;
    } catch (const SendError &failure) {
        return QString::fromUtf8(failure.what());
    }
    return std::nullopt;
}

void ControllerLink::receive(const QString &data)
{
    emit received(data);
    if (strip_wire_space(data).isEmpty())
        return;
    _reassembler.append(data);
}

} // namespace lc::link
