#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace core {

// What differs between one installation and the next that the application itself reads (the
// back end's own settings are cloud::DeploymentSettings): compiled defaults that run on a single
// machine with no set-up, each overridable by a KORVALINE_* environment variable (listed in the
// README). No default names a real server, account or key.
struct InstallationSettings {
    QString internetProbeHost; // resolved by the DNS probe
    QString centralBankRatesHost;
    QString exchangeRateApiHost;
    QString publicIpUrl;
    QString supportPageUrl;
    QString privacyPolicyUrl;
    QString termsOfUseUrl;
    QString storeAppId;
    QString storeListingHost;
    QString rootAdministratorEmail; // empty matches nobody
    QString supportContactEmail;    // shown on the about page for users to copy
    // Addresses of the built-in sales and production users of a device's local user list;
    // empty unless the installation names them.
    QString seedSalesUserEmail;
    QString seedProductionUserEmail;

    // Defaults overlaid with the variables of `environment`.
    static InstallationSettings fromEnvironment(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    // The process's settings, read from its environment on first use.
    static const InstallationSettings &current();
};

} // namespace core
