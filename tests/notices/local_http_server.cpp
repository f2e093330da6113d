/*
 * Accepts loopback connections, cuts their bytes into requests, records those and writes back what
 * a handler decides. incomingConnection wraps the descriptor in a plain or TLS socket and hands it
 * to serve, which gathers bytes in a buffer per connection until take_request finds a whole
 * request; answer then runs the handler and writes the reply at once or through drip. All of this
 * runs on signals, so the server's thread needs a running event loop. The stored certificate alone
 * switches between http and https, so it has to be set before a connection arrives.
 */
#include "local_http_server.h"

#include <QSslSocket>
#include <QTimer>

#include <memory>
#include <optional>

bool RecordedRequest::has_header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // The first match wins when a field is repeated. An absent field and one with an empty value
    // both come back empty; has_header tells them apart.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

ScriptedAnswer ScriptedAnswer::json(const QByteArray &body, int status)
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.reason = status < 300 ? "OK" : "Error";
    answer.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    answer.body = body;
    return answer;
}

ScriptedAnswer ScriptedAnswer::redirect(const QByteArray &location, int status)
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.reason = "Found";
    answer.headers = {{"Location", location}};
    return answer;
}

ScriptedAnswer ScriptedAnswer::silence()
{
    ScriptedAnswer answer;
    answer.never_answer = true;
    return answer;
}

LocalHttpServer::LocalHttpServer(Handler handler) : _handler(std::move(handler))
{
    // Calling an empty std::function throws, so a server made without a handler answers {} with
    // status 200.
    if (!_handler) {
        _handler = [](const RecordedRequest &) { return ScriptedAnswer::json("{}"); };
    }
}

bool LocalHttpServer::start()
{
    // Port 0 lets the system pick a free port, so base_url names a usable address only after
    // listen has succeeded.
    return listen(QHostAddress::LocalHost, 0);
}

bool LocalHttpServer::start_tls(const QSslCertificate &certificate, const QSslKey &key)
{
    _certificate = certificate;
    _key = key;
    return start();
}

QString LocalHttpServer::base_url() const
{
    const QString scheme = _certificate.isNull() ? QStringLiteral("http") : QStringLiteral("https");
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(serverPort());
}

void LocalHttpServer::incomingConnection(qintptr descriptor)
{
    if (_certificate.isNull()) {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        serve(socket);
        return;
    }
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    // Certificate, key and the readyRead connection made in serve are all in place before the
    // handshake starts.
    socket->setLocalCertificate(_certificate);
    socket->setPrivateKey(_key);
    serve(socket);
    socket->startServerEncryption();
}

namespace {

// A complete request at the front of the buffer, or nothing while more bytes are due.
std::optional<RecordedRequest> take_request(QByteArray &buffer)
{
    const qsizetype head_end = buffer.indexOf("\r\n\r\n");
    if (head_end < 0) {
        return std::nullopt;
    }
    RecordedRequest request;
    const QList<QByteArray> lines = buffer.left(head_end).split('\n');
    // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes. "GET /ping HTTP/1.1"
    // gives the method GET and the target /ping.
    const QList<QByteArray> request_line = lines.first().trimmed().split(' ');
    request.method = request_line.value(0);
    request.target = request_line.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // Without a Content-Length the empty text converts to 0, so the request ends with its head. A
    // head of 50 bytes and a length of 10 need 50 + 4 + 10 = 64 bytes in the buffer.
    const qsizetype length = request.header("Content-Length").toLongLong();
    const qsizetype total = head_end + 4 + length;
    if (buffer.size() < total) {
        return std::nullopt;
    }
    request.body = buffer.mid(head_end + 4, length);
    request.raw = buffer.left(total);
    buffer.remove(0, total);
    return request;
}

} // namespace

void LocalHttpServer::serve(QTcpSocket *socket)
{
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (const auto request = take_request(*buffer)) {
            requests.append(*request);
            answer(socket, *request);
        }
    });
}

void LocalHttpServer::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    const ScriptedAnswer scripted = _handler(request);
    if (scripted.never_answer) {
        return;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(scripted.status) + ' ' + scripted.reason + "\r\n";
    for (const auto &[name, value] : scripted.headers) {
        reply += name + ": " + value + "\r\n";
    }
    // The length is computed here for every body, an empty one too, so a scripted answer need not
    // list it.
    reply += "Content-Length: " + QByteArray::number(scripted.body.size()) + "\r\nConnection: close\r\n\r\n";
    if (scripted.drip_ms > 0) {
        socket->write(reply);
        drip(socket, scripted.body, scripted.drip_ms);
        return;
    }
    socket->write(reply + scripted.body);
    // Qt closes the socket only after the bytes still waiting have been written.
    socket->disconnectFromHost();
}

void LocalHttpServer::drip(QTcpSocket *socket, const QByteArray &body, int interval_ms)
{
    // The timer is the socket's child, so a client that leaves early ends the drip with it.
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, body, sent, timer] {
        // The close comes one interval after the last byte: 3 bytes at 10 ms go out at 10, 20 and
        // 30 ms, and the close follows at 40 ms.
        if (*sent == body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(interval_ms);
}
