#include "cloud/deployment_settings.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace cloud {

namespace {

QString appDataPath(const QString &name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(name);
}

void overlay(const QProcessEnvironment &environment, const char *variable, QString &value)
{
    const QString name = QString::fromLatin1(variable);
    if (environment.contains(name))
        value = environment.value(name).trimmed();
}

} // namespace

DeploymentSettings DeploymentSettings::fromEnvironment(const QProcessEnvironment &environment)
{
    DeploymentSettings s;
    s.backendEngine = QStringLiteral("sqlite");
    s.databasePath = appDataPath(QStringLiteral("korvaline.sqlite3"));
    s.internetProbeHost = QStringLiteral("one.one.one.one");
    s.centralBankRatesHost = QStringLiteral("www.tcmb.gov.tr");
    s.exchangeRateApiHost = QStringLiteral("api.frankfurter.app");
    s.publicIpUrl = QStringLiteral("https://api.ipify.org");
    s.storeListingHost = QStringLiteral("play.google.com");
    s.outboxDir = appDataPath(QStringLiteral("outbox"));
    s.accountLinkBase = QStringLiteral("korvaline-auth://action");
    s.smtp.sender = QStringLiteral("Korvaline <no-reply@localhost>");

    overlay(environment, "KORVALINE_BACKEND_ENGINE", s.backendEngine);
    s.backendEngine = s.backendEngine.toLower();
    overlay(environment, "KORVALINE_BACKEND_URL", s.backendUrl);
    overlay(environment, "KORVALINE_BACKEND_CERT_SHA256", s.backendCertSha256);
    overlay(environment, "KORVALINE_DATABASE_PATH", s.databasePath);
    s.createDatabaseFolder = !environment.contains(QStringLiteral("KORVALINE_DATABASE_PATH"));
    overlay(environment, "KORVALINE_INTERNET_PROBE_HOST", s.internetProbeHost);
    overlay(environment, "KORVALINE_CENTRAL_BANK_RATES_HOST", s.centralBankRatesHost);
    overlay(environment, "KORVALINE_EXCHANGE_RATE_API_HOST", s.exchangeRateApiHost);
    overlay(environment, "KORVALINE_PUBLIC_IP_URL", s.publicIpUrl);
    overlay(environment, "KORVALINE_SUPPORT_URL", s.supportPageUrl);
    overlay(environment, "KORVALINE_SUPPORT_EMAIL", s.supportContactEmail);
    overlay(environment, "KORVALINE_PRIVACY_POLICY_URL", s.privacyPolicyUrl);
    overlay(environment, "KORVALINE_TERMS_OF_USE_URL", s.termsOfUseUrl);
    overlay(environment, "KORVALINE_STORE_APP_ID", s.storeAppId);
    overlay(environment, "KORVALINE_STORE_LISTING_HOST", s.storeListingHost);
    overlay(environment, "KORVALINE_ROOT_ADMIN_EMAIL", s.rootAdministratorEmail);
    s.rootAdministratorEmail = s.rootAdministratorEmail.toLower();
    overlay(environment, "KORVALINE_SEED_SALES_EMAIL", s.seedSalesUserEmail);
    s.seedSalesUserEmail = s.seedSalesUserEmail.toLower();
    overlay(environment, "KORVALINE_SEED_PRODUCTION_EMAIL", s.seedProductionUserEmail);
    s.seedProductionUserEmail = s.seedProductionUserEmail.toLower();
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
    s.smtp.port = s.smtp.tls == SmtpTls::Tls ? 465 : s.smtp.tls == SmtpTls::None ? 25 : 587;
    QString port;
    overlay(environment, "KORVALINE_SMTP_PORT", port);
    if (!port.isEmpty()) {
        bool ok = false;
        const int value = port.toInt(&ok);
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
