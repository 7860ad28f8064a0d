#pragma once

#include "cloud/cloud_export.h"
#include "cloud/deployment_settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace cloud {

// Hands one finished message to a mail server with libcurl, loaded on the first message. Blocking: call it on a worker
// thread. Nothing here logs; the reasons it gives back carry no credentials and no transcript.
class KORVALINE_CLOUD_EXPORT SmtpSender {
public:
    // One message for one server. The connection is encrypted from the first byte with
    // `implicitTls`, otherwise upgraded with STARTTLS; with `requireTls` a server that cannot
    // upgrade is left before it sees the credentials or the message.
    struct Submission {
        QString host;
        int port = 587;
        QString user;
        QString password;
        bool implicitTls = false;
        bool requireTls = true;
        // A certificate that fails verification is accepted (the outcome says so) instead of
        // ending the attempt.
        bool acceptBadCertificate = false;
        QString envelopeFrom;
        QStringList recipients;
        QByteArray message;
        // Asked on the sending thread once the whole message has gone out, just before the end
        // of its data, which is what makes the server take it: false ends the connection there
        // instead, and the server drops the message. None: the end follows at once.
        std::function<bool()> beforeEndOfData;
    };

    struct Outcome {
        bool sent = false;
        // Empty on success, otherwise a one-line reason.
        QString error;
        // The server's last reply line (for instance "250 2.0.0 Ok: queued"), empty when it
        // never answered.
        QString serverAnswer;
        // The server's certificate failed verification and was accepted all the same.
        bool certificateAccepted = false;
        // The end of the data went out. Without `sent`, the server may still have taken the
        // message when no answer came back; an answer of its own (4xx, 5xx) in `serverAnswer`
        // says it refused it.
        bool endOfDataSent = false;
    };

    // Empty on success, otherwise a one-line reason that carries no credentials.
    static QString send(const DeploymentSettings::Smtp &server, const QString &envelopeFrom,
                        const QString &recipient, const QByteArray &message);

    static Outcome submit(const Submission &submission);
};

} // namespace cloud
