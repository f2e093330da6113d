#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <functional>

// What the server received, as it came off the wire.
struct RecordedRequest
{
    QByteArray raw;
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool has_header(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
};

struct ScriptedAnswer
{
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool never_answer = false; // keep the connection open and say nothing
    int drip_ms = 0;           // when set, the body goes out one byte per interval

    static ScriptedAnswer json(const QByteArray &body, int status = 200);
    static ScriptedAnswer redirect(const QByteArray &location, int status = 302);
    static ScriptedAnswer silence();
};

// An HTTP/1.1 server on 127.0.0.1 and a free port, answering each request with the handler's answer
// and closing the connection. With a certificate it speaks TLS only.
class LocalHttpServer : public QTcpServer
{
    Q_OBJECT

public:
    using Handler = std::function<ScriptedAnswer(const RecordedRequest &)>;

    explicit LocalHttpServer(Handler handler = {});
    bool start();
    bool start_tls(const QSslCertificate &certificate, const QSslKey &key);
    QString base_url() const;
    void set_handler(Handler handler) { _handler = std::move(handler); }

    QList<RecordedRequest> requests;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);
    static void drip(QTcpSocket *socket, const QByteArray &body, int interval_ms);

    Handler _handler;
    QSslCertificate _certificate;
    QSslKey _key;
};
