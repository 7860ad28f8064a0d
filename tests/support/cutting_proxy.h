#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace testsupport {

// A loopback TCP relay between clients and a server that a test can tell to cut the line at an
// exact point of a conversation: when the client next sends (so the server never hears the
// request) or when the server next answers (so the server acted but the client never hears it).
// TLS passes through untouched; the relay only counts who speaks, it never reads what.
class CuttingProxy : public QObject {
public:
    enum class Cut { Never, OnClientSend, OnServerReply };

    explicit CuttingProxy(quint16 serverPort)
        : serverPort_(serverPort)
    {
        listener_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&listener_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = listener_.nextPendingConnection())
                relay(client);
        });
    }

    quint16 port() const { return listener_.serverPort(); }
    void setServerPort(quint16 port) { serverPort_ = port; }
    // Applies to the next bytes in that direction on any line, once; later lines pass.
    void arm(Cut cut)
    {
        armed_ = cut;
        cuts_ = 0;
    }
    int cuts() const { return cuts_; }
    int linesOpened() const { return linesOpened_; }

private:
    struct Line {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
    };

    void relay(QTcpSocket *client)
    {
        ++linesOpened_;
        auto *server = new QTcpSocket(client);
        auto line = std::make_shared<Line>(Line{client, server});
        const auto cut = [line] {
            if (line->client)
                line->client->abort();
            if (line->server)
                line->server->abort();
        };
        QObject::connect(client, &QTcpSocket::readyRead, this, [this, line, cut] {
            if (armed_ == Cut::OnClientSend) {
                armed_ = Cut::Never;
                ++cuts_;
                cut();
                return;
            }
            if (line->server && line->server->state() == QAbstractSocket::ConnectedState)
                line->server->write(line->client->readAll());
        });
        QObject::connect(server, &QTcpSocket::connected, this, [line] {
            // What the client said before the server line was up.
            if (line->client && line->client->bytesAvailable() > 0)
                line->server->write(line->client->readAll());
        });
        QObject::connect(server, &QTcpSocket::readyRead, this, [this, line, cut] {
            if (armed_ == Cut::OnServerReply) {
                armed_ = Cut::Never;
                ++cuts_;
                cut();
                return;
            }
            if (line->client)
                line->client->write(line->server->readAll());
        });
        QObject::connect(client, &QTcpSocket::disconnected, this, [line] {
            if (line->server)
                line->server->disconnectFromHost();
        });
        QObject::connect(server, &QTcpSocket::disconnected, this, [line] {
            if (line->client)
                line->client->disconnectFromHost();
        });
        // A server that is down refuses the relay's line: the client's line ends too, as it would
        // without a relay in between, instead of staying open with nobody behind it.
        QObject::connect(server, &QTcpSocket::errorOccurred, this, [line](QAbstractSocket::SocketError) {
            if (line->client)
                line->client->abort();
        });
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        server->connectToHost(QHostAddress::LocalHost, serverPort_);
    }

    QTcpServer listener_;
    quint16 serverPort_;
    Cut armed_ = Cut::Never;
    int cuts_ = 0;
    int linesOpened_ = 0;
};

} // namespace testsupport
