/*
 * Checks how deployment settings are derived from environment variables: the defaults, the
 * overrides, and the SMTP port that depends on the TLS mode. Each test builds an environment of
 * its own in memory and passes it to fromEnvironment(), so the variables of the machine running
 * the tests have no influence. No server or database is needed.
 */
#include "cloud/deployment_settings.h"

#include <gtest/gtest.h>

namespace {

using Tls = cloud::DeploymentSettings::SmtpTls;

// Starts from an empty environment, so a variable left out of the list counts as unset.
cloud::DeploymentSettings withVariables(std::initializer_list<std::pair<const char *, const char *>> vars)
{
    QProcessEnvironment environment;
    for (const auto &[name, value] : vars)
        environment.insert(QString::fromLatin1(name), QString::fromUtf8(value));
    return cloud::DeploymentSettings::fromEnvironment(environment);
}

TEST(DeploymentSettingsTest, DefaultsRunAloneWithoutAMailServer)
{
    const auto s = withVariables({});
    EXPECT_EQ(s.backendEngine, QStringLiteral("sqlite"));
    // Compares just the file name, since the directory in front of it can differ between machines.
    EXPECT_TRUE(s.databasePath.endsWith(QStringLiteral("/korvaline.sqlite3")));
    EXPECT_TRUE(s.backendUrl.isEmpty());
    EXPECT_TRUE(s.smtp.host.isEmpty());
    EXPECT_EQ(s.accountLinkBase, QStringLiteral("korvaline-auth://action"));
}

TEST(DeploymentSettingsTest, VariablesOverrideTheDefaults)
{
    // The padded values show what is trimmed: " SQLite " becomes "sqlite" and the URL loses its
    // spaces, but the password keeps them because they may belong to it.
    const auto s = withVariables({{"KORVALINE_BACKEND_ENGINE", " SQLite "},
                                  {"KORVALINE_DATABASE_PATH", "/srv/korvaline/db.sqlite3"},
                                  {"KORVALINE_SMTP_HOST", "mail.example.com"},
                                  {"KORVALINE_SMTP_PASSWORD", " spaced "},
                                  {"KORVALINE_BACKEND_URL", " wss://server:7443 "},
                                  {"KORVALINE_BACKEND_CERT_SHA256", "AB:CD"}});
    EXPECT_EQ(s.backendEngine, QStringLiteral("sqlite"));
    EXPECT_EQ(s.databasePath, QStringLiteral("/srv/korvaline/db.sqlite3"));
    EXPECT_EQ(s.smtp.host, QStringLiteral("mail.example.com"));
    EXPECT_EQ(s.smtp.password, QStringLiteral(" spaced "));
    EXPECT_EQ(s.backendUrl, QStringLiteral("wss://server:7443"));
    EXPECT_EQ(s.backendCertSha256, QStringLiteral("AB:CD"));
}

TEST(DeploymentSettingsTest, SmtpPortFollowsTheTlsModeUnlessGiven)
{
    struct Case {
        const char *tls;
        const char *port;
        Tls mode;
        int expectedPort;
    };
    // A port that is out of range (99999) or not a number (abc) falls back to the default of the
    // mode, here 465 and 25. An unknown mode counts as STARTTLS with 587.
    const Case cases[] = {
        {"", "", Tls::StartTls, 587},        {"tls", "", Tls::Tls, 465},
        {"SSL", "", Tls::Tls, 465},          {"none", "", Tls::None, 25},
        {"starttls", "2525", Tls::StartTls, 2525},
        {"tls", "99999", Tls::Tls, 465},     {"none", "abc", Tls::None, 25},
        {"bogus", "", Tls::StartTls, 587},
    };
    for (const Case &c : cases) {
        QProcessEnvironment environment;
        // An empty string in the table means that the variable is not set at all, rather than set
        // to nothing.
        if (*c.tls)
            environment.insert(QStringLiteral("KORVALINE_SMTP_TLS"), QString::fromLatin1(c.tls));
        if (*c.port)
            environment.insert(QStringLiteral("KORVALINE_SMTP_PORT"), QString::fromLatin1(c.port));
        const auto s = cloud::DeploymentSettings::fromEnvironment(environment);
        EXPECT_EQ(s.smtp.tls, c.mode) << c.tls << " " << c.port;
        EXPECT_EQ(s.smtp.port, c.expectedPort) << c.tls << " " << c.port;
    }
}

} // namespace
