#pragma once

#include "cloud/cloud_export.h"
#include "cloud/deployment_settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace cloud {

// Writes and delivers the back end's own e-mails to account holders: address verification and
// password reset. With a mail server configured the message goes out over SMTP; without one, or
// when the server refuses it, it is kept as one .eml file in the outbox folder, readable only by
// this user because the link in it is a live credential.
class KORVALINE_CLOUD_EXPORT AccountMailer {
public:
    static inline const QString kVerifyEmail = QStringLiteral("verifyEmail");
    static inline const QString kResetPassword = QStringLiteral("resetPassword");

    explicit AccountMailer(DeploymentSettings settings);

    // The link an e-mail carries for `mode` (kVerifyEmail, kResetPassword) and its one-time code.
    QString actionLink(const QString &mode, const QString &code) const;

    QCoro::Task<void> sendVerification(QString email, QString code);
    QCoro::Task<void> sendPasswordReset(QString email, QString code);

private:
    QCoro::Task<void> deliver(QString recipient, QString purpose, QString subject, QString body);

    DeploymentSettings settings_;
};

} // namespace cloud
