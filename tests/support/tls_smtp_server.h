#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace testsupport {

// A throw-away self-signed certificate for "localhost" and 127.0.0.1, made once per test process
// with the openssl command (a test-only key: it never leaves the temporary folder).
class TestCertificate {
public:
    static const TestCertificate &instance()
    {
        static const TestCertificate certificate;
        return certificate;
    }

    QSslCertificate certificate;
    QSslKey key;

private:
    TestCertificate()
    {
        QTemporaryDir dir;
        const QString keyFile = dir.filePath(QStringLiteral("key.pem"));
        const QString certFile = dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certFile, QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        if (!openssl.waitForFinished(-1) || openssl.exitCode() != 0)
            throw std::runtime_error("the openssl command could not make the test certificate: "
                                     + openssl.readAllStandardError().toStdString());
        QFile k(keyFile), c(certFile);
        if (!k.open(QIODevice::ReadOnly) || !c.open(QIODevice::ReadOnly))
            throw std::runtime_error("the test certificate cannot be read");
        key = QSslKey(k.readAll(), QSsl::Ec);
        certificate = QSslCertificate(c.readAll());
    }
};

// A mail server on the loopback interface for the SMTP client's tests. It speaks enough SMTP
// (with AUTH PLAIN) to take messages and keep them, each with whether the connection was
// encrypted and the credentials it saw. Its modes: STARTTLS offered and required before
// AUTH/MAIL, TLS from the first byte, or plain text only (it never offers STARTTLS).
class TlsSmtpServer : public QTcpServer {
public:
    enum class Mode { StartTls, ImplicitTls, PlainOnly };

    struct Message {
        QByteArray from;
        QList<QByteArray> recipients;
        QByteArray data;
        bool encrypted = false;
        QByteArray user;
        QByteArray password;
    };

    explicit TlsSmtpServer(Mode mode)
        : mode_(mode)
    {
        // Made before any client connects, so no client waits on the openssl command.
        TestCertificate::instance();
        listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return serverPort(); }
    const QList<Message> &messages() const { return messages_; }
    // Commands that arrived over a connection that was not encrypted (EHLO/STARTTLS/QUIT aside).
    const QList<QByteArray> &plainCommands() const { return plainCommands_; }
    int connections() const { return connections_; }
    // Connections not yet closed: with the server no longer listening, none left means no sender
    // can still be between a message's end and this server's answer to it.
    int openConnections() const { return openConnections_; }

    // The next message's final reply waits for release(), so a test can hold a sender mid-way.
    void holdNextMessage() { hold_ = true; }
    // Messages are refused at their end (554), as a content filter refuses one, until switched
    // off; they are kept in refused(), not in messages().
    void refuseMessages(bool refuse) { refuse_ = refuse; }
    const QList<Message> &refused() const { return refused_; }
    void release()
    {
        hold_ = false;
        if (held_)
            held_->write("250 2.0.0 queued\r\n");
        held_.clear();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        ++connections_;
        ++openConnections_;
        QObject::connect(socket, &QObject::destroyed, this, [this] { --openConnections_; });
        const TestCertificate &cert = TestCertificate::instance();
        socket->setLocalCertificate(cert.certificate);
        socket->setPrivateKey(cert.key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // A client that gives up on the certificate ends the handshake; that is no error here.
        QObject::connect(socket, &QSslSocket::sslErrors, socket, [socket](const QList<QSslError> &) { socket->ignoreSslErrors(); });
        auto conversation = std::make_shared<Conversation>();
        QObject::connect(socket, &QSslSocket::readyRead, this, [this, socket, conversation] { serve(socket, *conversation); });
        if (mode_ == Mode::ImplicitTls) {
            QObject::connect(socket, &QSslSocket::encrypted, socket, [socket] { socket->write("220 test ready\r\n"); });
            socket->startServerEncryption();
        } else {
            socket->write("220 test ready\r\n");
        }
    }

private:
    struct Conversation {
        Message current;
        bool inData = false;
        bool awaitingAuth = false;
    };

    void authenticate(const QByteArray &encoded, Conversation &c)
    {
        const QList<QByteArray> parts = QByteArray::fromBase64(encoded.trimmed()).split('\0');
        if (parts.size() == 3) {
            c.current.user = parts[1];
            c.current.password = parts[2];
        }
    }

    void serve(QSslSocket *socket, Conversation &c)
    {
        while (socket->canReadLine()) {
            const QByteArray line = socket->readLine();
            if (c.inData) {
                if (line == ".\r\n") {
                    c.inData = false;
                    c.current.encrypted = socket->isEncrypted();
                    const bool refusing = refuse_;
                    (refusing ? refused_ : messages_).append(c.current);
                    // The login holds for the connection's next message.
                    Message next;
                    next.user = c.current.user;
                    next.password = c.current.password;
                    c.current = next;
                    if (refusing)
                        socket->write("554 5.7.1 refused by the test\r\n");
                    else if (hold_)
                        held_ = socket;
                    else
                        socket->write("250 2.0.0 queued\r\n");
                } else {
                    c.current.data += line.startsWith("..") ? line.mid(1) : line;
                }
                continue;
            }
            if (c.awaitingAuth) {
                c.awaitingAuth = false;
                authenticate(line, c);
                socket->write("235 2.7.0 accepted\r\n");
                continue;
            }
            const QByteArray verb = line.left(4).toUpper();
            const bool handshake = verb == "EHLO" || verb == "HELO" || verb == "STAR" || verb == "QUIT";
            if (!socket->isEncrypted() && !handshake)
                plainCommands_.append(line.trimmed());
            if (verb == "EHLO" || verb == "HELO") {
                QByteArray reply = "250-test\r\n250-AUTH PLAIN\r\n";
                if (mode_ == Mode::StartTls && !socket->isEncrypted())
                    reply += "250-STARTTLS\r\n";
                socket->write(reply + "250 8BITMIME\r\n");
            } else if (verb == "STAR" && mode_ == Mode::StartTls && !socket->isEncrypted()) {
                socket->write("220 2.0.0 go ahead\r\n");
                socket->startServerEncryption();
            } else if (mode_ == Mode::StartTls && !socket->isEncrypted() && verb != "QUIT") {
                socket->write("530 5.7.0 STARTTLS first\r\n");
            } else if (verb == "AUTH") {
                const QList<QByteArray> words = line.trimmed().split(' ');
                if (words.size() >= 3) {
                    authenticate(words[2], c);
                    socket->write("235 2.7.0 accepted\r\n");
                } else {
                    c.awaitingAuth = true;
                    socket->write("334 \r\n");
                }
            } else if (verb == "MAIL") {
                c.current.from = line.mid(line.indexOf(':') + 1).trimmed();
                socket->write("250 ok\r\n");
            } else if (verb == "RCPT") {
                c.current.recipients.append(line.mid(line.indexOf(':') + 1).trimmed());
                socket->write("250 ok\r\n");
            } else if (verb == "DATA") {
                c.inData = true;
                socket->write("354 go on\r\n");
            } else if (verb == "QUIT") {
                socket->write("221 bye\r\n");
                socket->disconnectFromHost();
            } else {
                socket->write("250 ok\r\n");
            }
        }
    }

    Mode mode_;
    QList<Message> messages_;
    QList<QByteArray> plainCommands_;
    int connections_ = 0;
    int openConnections_ = 0;
    bool hold_ = false;
    bool refuse_ = false;
    QList<Message> refused_;
    QPointer<QSslSocket> held_;
};

} // namespace testsupport
