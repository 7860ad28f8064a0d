#pragma once

#include "tests/support/test_support.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QUrl>
#include <QWebSocket>

#include <optional>

namespace testsupport {

// A hand-made connection to korvaline-server that speaks the wire protocol directly, as a
// hostile or broken program would: no client library between the test and the server.
class RawBackendSocket {
public:
    RawBackendSocket()
    {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, &socket_, [this](const QString &text) {
            received_.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QObject::connect(&socket_, &QWebSocket::disconnected, &socket_, [this] { closed_ = true; });
        // A refused handshake may end the socket without a disconnection.
        QObject::connect(&socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &socket_, [this](QAbstractSocket::SocketError) {
            if (socket_.state() != QAbstractSocket::ConnectedState)
                closed_ = true;
        });
        QObject::connect(&socket_, &QWebSocket::sslErrors, &socket_, [this](const QList<QSslError> &) {
            // Trusted by the pinned fingerprint alone, as the application trusts a trial server.
            const QByteArray digest = socket_.sslConfiguration().peerCertificate().digest(QCryptographicHash::Sha256);
            if (QString::fromLatin1(digest.toHex(':')).toUpper() == pinned_)
                socket_.ignoreSslErrors();
        });
    }

    bool open(const QString &url, const QString &fingerprint)
    {
        pinned_ = fingerprint.toUpper();
        socket_.open(QUrl(url));
        return waitUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState || closed_; }) && !closed_;
    }

    // Sends `request` with the next id and waits for the reply to it; nullopt when the server
    // closed the connection instead.
    std::optional<QJsonObject> request(QJsonObject request)
    {
        const int id = ++lastId_;
        request.insert(QStringLiteral("id"), id);
        socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
        std::optional<QJsonObject> reply;
        waitUntil([&] {
            for (const QJsonObject &message : received_) {
                if (message.value(QStringLiteral("id")).toInt() == id) {
                    reply = message;
                    return true;
                }
            }
            return closed_;
        });
        return reply;
    }

    // The pushes of listener `listen` so far, oldest first.
    QList<QJsonObject> pushesOf(int listen) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &message : received_) {
            if (!message.contains(QStringLiteral("id")) && message.value(QStringLiteral("listen")).toInt(-1) == listen)
                out.append(message);
        }
        return out;
    }
    bool waitForPushes(int listen, int count)
    {
        return waitUntil([&] { return pushesOf(listen).size() >= count || closed_; }) && !closed_;
    }

    void sendText(const QString &text) { socket_.sendTextMessage(text); }
    // Every message the server sent so far, answers and pushes.
    qsizetype receivedCount() const { return received_.size(); }
    bool waitClosed() { return waitUntil([this] { return closed_; }); }
    bool closed() const { return closed_; }
    QWebSocketProtocol::CloseCode closeCode() const { return socket_.closeCode(); }

    // The error code of a reply, "" for a success.
    static QString errorCode(const std::optional<QJsonObject> &reply)
    {
        if (!reply)
            return QStringLiteral("closed");
        return reply->value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toString();
    }
    static QString errorMessage(const std::optional<QJsonObject> &reply)
    {
        return reply ? reply->value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString() : QString();
    }

private:
    QWebSocket socket_;
    QString pinned_;
    QList<QJsonObject> received_;
    bool closed_ = false;
    int lastId_ = 0;
};

} // namespace testsupport
