#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

#include "tests/support/tls_smtp_server.h"

// An HTTP server on the loopback interface that answers each path (with its query) with the
// status and body the test set, and records every request it received. A path without an answer
// gets 404; a path marked as hanging is accepted and never answered. With `tls` it speaks HTTPS
// with the test certificate (testsupport::TestCertificate), which a client must be told to trust.
class LoopbackHttpServer : public QObject {
public:
    explicit LoopbackHttpServer(bool tls = false)
        : tls_(tls)
    {
        if (tls) {
            auto *secure = new QSslServer(this);
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(testsupport::TestCertificate::instance().certificate);
            configuration.setPrivateKey(testsupport::TestCertificate::instance().key);
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            secure->setSslConfiguration(configuration);
            server_ = secure;
        } else {
            server_ = new QTcpServer(this);
        }
        server_->listen(QHostAddress::LocalHost);
        // A TLS connection is pending only once its handshake is done, which newConnection does
        // not announce; a plain one is announced by both.
        const auto drain = [this] {
            while (QTcpSocket *socket = server_->nextPendingConnection())
                serve(socket);
        };
        QObject::connect(server_, &QTcpServer::pendingConnectionAvailable, this, drain);
        QObject::connect(server_, &QTcpServer::newConnection, this, drain);
    }

    QUrl baseUrl() const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(server_->serverPort()));
    }

    // `target` is the path and query as requested, such as "/latest?from=USD&to=TRY".
    void answer(const QString &target, int status, const QByteArray &body,
                const QByteArray &contentType = "text/plain")
    {
        routes_[target] = Route{status, body, contentType, false};
    }
    void hang(const QString &target) { routes_[target] = Route{0, {}, {}, true}; }

    const QStringList &requests() const { return requests_; }
    int requestCount(const QString &target) const { return int(requests_.count(target)); }

private:
    struct Route {
        int status = 404;
        QByteArray body;
        QByteArray contentType;
        bool hangs = false;
    };

    void serve(QTcpSocket *socket)
    {
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
            received->append(socket->readAll());
            if (!received->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> requestLine = received->left(received->indexOf("\r\n")).split(' ');
            const QString target = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
            received->clear();
            requests_.append(target);
            const Route route = routes_.value(target, Route{});
            if (route.hangs)
                return;
            QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n";
            response += "Content-Type: " + (route.contentType.isEmpty() ? QByteArray("text/plain") : route.contentType) + "\r\n";
            response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
            response += "Connection: close\r\n\r\n";
            response += route.body;
            socket->write(response);
            socket->disconnectFromHost();
        });
    }

    bool tls_;
    QTcpServer *server_;
    QHash<QString, Route> routes_;
    QStringList requests_;
};
