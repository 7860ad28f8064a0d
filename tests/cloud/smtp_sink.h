/*
 * Listens on a local port, answers each SMTP command as its line arrives and keeps every completed
 * message in memory. All of it runs on signals of the thread that owns the sink, so that thread's
 * event loop must turn for a client to get an answer. Each connection has its own conversation
 * state, while the finished messages of all connections share one list, in order of completion.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// A mail server on the loopback interface that speaks just enough SMTP to take messages and keep
// them for the test to read.
class SmtpSink : public QObject {
public:
    struct Message {
        QByteArray from;
        QList<QByteArray> recipients;
        QByteArray data;
    };

    SmtpSink()
    {
        // No port is given, so the system picks a free one; port() tells which.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    quint16 port() const { return server_.serverPort(); }
    const QList<Message> &messages() const { return messages_; }

private:
    void serve(QTcpSocket *socket)
    {
        struct Conversation {
            Message current;
            bool inData = false;
        };
        // The readyRead handler holds this pointer, so the state lasts from one batch of data to
        // the next.
        auto conversation = std::make_shared<Conversation>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, conversation] {
            Message *current = &conversation->current;
            bool *inData = &conversation->inData;
            // A line that has only partly arrived stays in the socket's buffer until the rest
            // comes.
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine();
                if (*inData) {
                    if (line == ".\r\n") {
                        *inData = false;
                        // A message is listed only at its closing dot, so one broken off midway
                        // never shows. The reset lets the same connection send another.
                        messages_.append(*current);
                        *current = Message{};
                        socket->write("250 queued\r\n");
                    } else {
                        // Undoes SMTP's dot stuffing: "..a" is stored as ".a".
                        current->data += line.startsWith("..") ? line.mid(1) : line;
                    }
                    continue;
                }
                const QByteArray verb = line.left(4).toUpper();
                if (verb == "EHLO" || verb == "HELO")
                    socket->write("250 sink\r\n");
                else if (verb == "MAIL") {
                    current->from = line.mid(line.indexOf(':') + 1).trimmed();
                    socket->write("250 ok\r\n");
                } else if (verb == "RCPT") {
                    current->recipients.append(line.mid(line.indexOf(':') + 1).trimmed());
                    socket->write("250 ok\r\n");
                } else if (verb == "DATA") {
                    *inData = true;
                    socket->write("354 go on\r\n");
                } else if (verb == "QUIT") {
                    socket->write("221 bye\r\n");
                    socket->disconnectFromHost();
                } else
                    socket->write("250 ok\r\n");
            }
        });
        // An SMTP client waits for this greeting before its first command.
        socket->write("220 sink ready\r\n");
    }

    QTcpServer server_;
    QList<Message> messages_;
};
