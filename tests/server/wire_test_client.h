#pragma once

#include "cloud/remote/wire_protocol.h"
#include "server/certificate_maker.h"
#include "tests/support/test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslError>
#include <QWebSocket>

#include <gtest/gtest.h>

// A client that speaks the wire protocol by hand, as a hostile program would: it sends what it
// likes and records every reply and push. It trusts the server's certificate only by fingerprint.
class WireTestClient {
public:
    WireTestClient(quint16 port, const QString &fingerprint)
    {
        QObject::connect(&socket_, &QWebSocket::sslErrors, [this, fingerprint](const QList<QSslError> &) {
            if (server::CertificateMaker::fingerprint(socket_.sslConfiguration().peerCertificate().toDer()) == fingerprint)
                socket_.ignoreSslErrors();
        });
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString &text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message.contains(QStringLiteral("id")) && !message.value(QStringLiteral("id")).isNull()) {
                replies_.insert(message.value(QStringLiteral("id")).toInt(), message);
                pushesBefore_.insert(message.value(QStringLiteral("id")).toInt(), pushes_.size());
            } else
                pushes_.push_back(message);
        });
        socket_.open(QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(port)));
        connected_ = testsupport::waitUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState || socket_.state() == QAbstractSocket::UnconnectedState; })
                     && socket_.state() == QAbstractSocket::ConnectedState;
    }

    bool connected() const { return connected_; }
    QWebSocket &socket() { return socket_; }
    std::vector<QJsonObject> &pushes() { return pushes_; }

    void sendRaw(const QString &text) { socket_.sendTextMessage(text); }

    // Sends one request and waits for its reply (an empty object when none came).
    QJsonObject request(const char *op, QJsonObject fields = {}) { return reply(send(op, std::move(fields))); }

    // Sends one request without waiting; its id.
    int send(const char *op, QJsonObject fields = {})
    {
        const int id = nextId_++;
        fields.insert(QStringLiteral("id"), id);
        fields.insert(QStringLiteral("op"), QString::fromLatin1(op));
        sendRaw(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
        return id;
    }
    // Sends `text` with "%1" replaced by a fresh id, for requests no JSON writer would make.
    int sendTemplate(const QString &text)
    {
        const int id = nextId_++;
        sendRaw(text.arg(id));
        return id;
    }
    // Whether the reply to request `id` has come, without waiting for it.
    bool answered(int id) const { return replies_.contains(id); }
    // The pushes that had come when the reply to request `id` came: pushes()[0, that).
    size_t pushesBefore(int id) const { return pushesBefore_.value(id); }
    // Waits for the reply to request `id` (an empty object when none came).
    QJsonObject reply(int id)
    {
        testsupport::waitUntil([&] { return replies_.contains(id) || socket_.state() != QAbstractSocket::ConnectedState; });
        return replies_.value(id);
    }

    // The code of a failed reply, or "ok".
    static QString outcome(const QJsonObject &reply)
    {
        if (reply.value(QStringLiteral("ok")).toBool())
            return QStringLiteral("ok");
        return reply.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toString(QStringLiteral("(no reply)"));
    }

    QJsonObject hello() { return request(cloud::wire::kOpHello, {{QStringLiteral("version"), cloud::wire::kProtocolVersion}}); }

private:
    QWebSocket socket_;
    bool connected_ = false;
    int nextId_ = 1;
    QHash<int, QJsonObject> replies_;
    QHash<int, size_t> pushesBefore_;
    std::vector<QJsonObject> pushes_;
};
