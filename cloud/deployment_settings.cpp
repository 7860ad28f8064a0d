/*
 * Builds the settings in two layers: compiled defaults first, then whichever environment variables
 * are present. Order matters where one value depends on another: the TLS mode is settled before
 * the port, whose default follows from it. An unknown TLS mode or a bad port is logged and
 * replaced by a default, not thrown. The process-wide settings are built once, so later changes to
 * the environment do not reach them.
 */
#include "cloud/deployment_settings.h"
#include "cloud/environment_overlay.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace cloud {

namespace {

QString appDataPath(const QString &name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(name);
}

} // namespace

// A variable that is set but blank still replaces the default, with an empty string; only an
// absent one leaves `value` as it was.
void overlayFromEnvironment(const QProcessEnvironment &environment, const char *variable, QString &value)
{
    const QString name = QString::fromLatin1(variable);
    if (environment.contains(name))
        value = environment.value(name).trimmed();
}

DeploymentSettings DeploymentSettings::fromEnvironment(const QProcessEnvironment &environment)
{
    const auto overlay = overlayFromEnvironment;
    DeploymentSettings s;
    s.backendEngine = QStringLiteral("sqlite");
    s.databasePath = appDataPath(QStringLiteral("korvaline.sqlite3"));
    s.outboxDir = appDataPath(QStringLiteral("outbox"));
    s.accountLinkBase = QStringLiteral("korvaline-auth://action");
    s.smtp.sender = QStringLiteral("Korvaline <no-reply@localhost>");

    overlay(environment, "KORVALINE_BACKEND_ENGINE", s.backendEngine);
    s.backendEngine = s.backendEngine.toLower();
    overlay(environment, "KORVALINE_BACKEND_URL", s.backendUrl);
    overlay(environment, "KORVALINE_BACKEND_CERT_SHA256", s.backendCertSha256);
    overlay(environment, "KORVALINE_DATABASE_PATH", s.databasePath);
    // Presence alone decides: even a variable that repeats the default path turns folder creation
    // off.
    s.createDatabaseFolder = !environment.contains(QStringLiteral("KORVALINE_DATABASE_PATH"));
    overlay(environment, "KORVALINE_OUTBOX_DIR", s.outboxDir);
    overlay(environment, "KORVALINE_ACCOUNT_LINK_BASE", s.accountLinkBase);

    overlay(environment, "KORVALINE_SMTP_HOST", s.smtp.host);
    overlay(environment, "KORVALINE_SMTP_USER", s.smtp.user);
    overlay(environment, "KORVALINE_SMTP_SENDER", s.smtp.sender);
    // A password may legitimately start or end with a blank: take it exactly as given.
    if (environment.contains(QStringLiteral("KORVALINE_SMTP_PASSWORD")))
        s.smtp.password = environment.value(QStringLiteral("KORVALINE_SMTP_PASSWORD"));

    QString tls = QStringLiteral("starttls");
    overlay(environment, "KORVALINE_SMTP_TLS", tls);
    tls = tls.toLower();
    if (tls == QLatin1String("none"))
        s.smtp.tls = SmtpTls::None;
    else if (tls == QLatin1String("tls") || tls == QLatin1String("ssl"))
        s.smtp.tls = SmtpTls::Tls;
    else {
        if (tls != QLatin1String("starttls"))
            qDebug() << "Unknown KORVALINE_SMTP_TLS value; using starttls.";
        s.smtp.tls = SmtpTls::StartTls;
    }
    // The default port follows the mode: 465 for tls or ssl, 25 for none, 587 for starttls.
    s.smtp.port = s.smtp.tls == SmtpTls::Tls ? 465 : s.smtp.tls == SmtpTls::None ? 25 : 587;
    QString port;
    overlay(environment, "KORVALINE_SMTP_PORT", port);
    if (!port.isEmpty()) {
        bool ok = false;
        const int value = port.toInt(&ok);
        // "587x" fails to parse, while "0" and "65536" parse but lie outside 1 to 65535; all three
        // keep the port chosen above.
        if (ok && value > 0 && value < 65536)
            s.smtp.port = value;
        else
            qDebug() << "Invalid KORVALINE_SMTP_PORT value; using" << s.smtp.port;
    }

    return s;
}

const DeploymentSettings &DeploymentSettings::current()
{
    static const DeploymentSettings settings = fromEnvironment();
    return settings;
}

} // namespace cloud
