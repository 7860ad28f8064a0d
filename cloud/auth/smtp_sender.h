#pragma once

#include "cloud/cloud_export.h"
#include "cloud/deployment_settings.h"

#include <QByteArray>
#include <QString>

namespace cloud {

// Hands one finished message to the deployment's mail server with libcurl. Blocking: call it on a
// worker thread.
class KORVALINE_CLOUD_EXPORT SmtpSender {
public:
    // Empty on success, otherwise a one-line reason that carries no credentials.
    static QString send(const DeploymentSettings::Smtp &server, const QString &envelopeFrom,
                        const QString &recipient, const QByteArray &message);
};

} // namespace cloud
