/*
 * Checks how InstallationSettings::fromEnvironment builds the settings: what an empty environment
 * gives, and what one variable at a time changes. Both tests go through one helper that fills an
 * environment from name and value pairs, and the second runs a table of variables against the
 * settings they control.
 */
#include "core/utils/installation_settings.h"

#include <gtest/gtest.h>

namespace {

using core::InstallationSettings;

// A default-constructed QProcessEnvironment is empty and does not take over the variables of the
// running process, so only the listed pairs reach fromEnvironment.
InstallationSettings withVariables(std::initializer_list<std::pair<const char *, const char *>> vars)
{
    QProcessEnvironment environment;
    for (const auto &[name, value] : vars)
        environment.insert(QString::fromLatin1(name), QString::fromUtf8(value));
    return InstallationSettings::fromEnvironment(environment);
}

TEST(InstallationSettingsTest, DefaultsNameNoAccountAndLeaveOptionalLinksOut)
{
    // With no variables, the five settings compared first have built-in values, while the eight in
    // the loop stay empty.
    const auto s = withVariables({});
    EXPECT_EQ(s.internetProbeHost, QStringLiteral("one.one.one.one"));
    EXPECT_EQ(s.centralBankRatesHost, QStringLiteral("www.tcmb.gov.tr"));
    EXPECT_EQ(s.exchangeRateApiHost, QStringLiteral("api.frankfurter.app"));
    EXPECT_EQ(s.publicIpUrl, QStringLiteral("https://api.ipify.org"));
    EXPECT_EQ(s.storeListingHost, QStringLiteral("play.google.com"));
    for (const QString &empty : {s.supportPageUrl, s.privacyPolicyUrl, s.termsOfUseUrl, s.storeAppId, s.rootAdministratorEmail,
                                 s.supportContactEmail, s.seedSalesUserEmail, s.seedProductionUserEmail})
        EXPECT_TRUE(empty.isEmpty()) << empty.toStdString();
}

// Every variable overrides its setting, trimmed; the addresses that are matched against accounts
// are compared in lower case.
TEST(InstallationSettingsTest, EachVariableOverridesItsSetting)
{
    struct Case {
        const char *variable;
        const char *value;
        // A pointer to member names the field a row is about, so one loop can check them all.
        QString InstallationSettings::*setting;
        const char *expected;
    };
    const Case cases[] = {
        {"KORVALINE_INTERNET_PROBE_HOST", " probe.test ", &InstallationSettings::internetProbeHost, "probe.test"},
        {"KORVALINE_CENTRAL_BANK_RATES_HOST", "rates.test", &InstallationSettings::centralBankRatesHost, "rates.test"},
        {"KORVALINE_EXCHANGE_RATE_API_HOST", "fx.test", &InstallationSettings::exchangeRateApiHost, "fx.test"},
        {"KORVALINE_PUBLIC_IP_URL", "https://ip.test", &InstallationSettings::publicIpUrl, "https://ip.test"},
        {"KORVALINE_SUPPORT_URL", "https://support.test", &InstallationSettings::supportPageUrl, "https://support.test"},
        {"KORVALINE_SUPPORT_EMAIL", "Help@Firm.test", &InstallationSettings::supportContactEmail, "Help@Firm.test"},
        {"KORVALINE_PRIVACY_POLICY_URL", "https://privacy.test", &InstallationSettings::privacyPolicyUrl, "https://privacy.test"},
        {"KORVALINE_TERMS_OF_USE_URL", "https://terms.test", &InstallationSettings::termsOfUseUrl, "https://terms.test"},
        {"KORVALINE_STORE_APP_ID", "test.app", &InstallationSettings::storeAppId, "test.app"},
        {"KORVALINE_STORE_LISTING_HOST", "store.test", &InstallationSettings::storeListingHost, "store.test"},
        {"KORVALINE_ROOT_ADMIN_EMAIL", " Boss@Example.com ", &InstallationSettings::rootAdministratorEmail, "boss@example.com"},
        {"KORVALINE_SEED_SALES_EMAIL", "Sales@Firm.test", &InstallationSettings::seedSalesUserEmail, "sales@firm.test"},
        {"KORVALINE_SEED_PRODUCTION_EMAIL", "Shop@Firm.test", &InstallationSettings::seedProductionUserEmail, "shop@firm.test"},
    };
    for (const Case &c : cases) {
        // One variable per pass: if it were wired to a different setting, the row's own field
        // would keep its default and the comparison would fail.
        const InstallationSettings s = withVariables({{c.variable, c.value}});
        EXPECT_EQ(s.*c.setting, QString::fromUtf8(c.expected)) << c.variable;
    }
}

} // namespace
