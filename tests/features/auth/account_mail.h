#pragma once

#include "cloud/accounts/account_mailer.h"
#include "cloud/accounts/auth_store.h"
#include "cloud/accounts/account_client.h"
#include "cloud/deployment_settings.h"
#include "tests/features/auth/accounts_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <memory>

namespace accounts {

// The one-time codes of the verification e-mails in `outboxDir`, oldest first.
inline QStringList verificationCodesIn(const QString &outboxDir)
{
    QStringList codes;
    const QDir outbox(outboxDir);
    static const QRegularExpression link(QStringLiteral("mode=verifyEmail&oobCode=([A-Za-z0-9_-]+)"));
    for (const QString &name : outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile file(outbox.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto match = link.match(QString::fromUtf8(file.readAll()));
        if (match.hasMatch())
            codes << match.captured(1);
    }
    return codes;
}

// Opens the link of an account e-mail the way the account-link command does, from outside the
// application.
inline void applyActionCodeFromOutside(const cloud::DeploymentSettings &settings, const QString &code)
{
    cloud::AccountClient outside(cloud::AuthStore::open(settings.databasePath),
                                std::make_shared<cloud::AccountMailer>(settings));
    succeed(outside.applyActionCode(code));
}

} // namespace accounts
