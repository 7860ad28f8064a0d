/*
 * Builds the settings in two passes: compiled defaults first, then the environment variables laid
 * over them field by field. Fields given no default here, such as the support page and the e-mail
 * addresses, start as empty strings. `current()` does this once and hands out the same object from
 * then on.
 */
#include "core/utils/installation_settings.h"

#include "cloud/environment_overlay.h"

namespace core {

InstallationSettings InstallationSettings::fromEnvironment(const QProcessEnvironment &environment)
{
    const auto overlay = cloud::overlayFromEnvironment;
    InstallationSettings s;
    s.internetProbeHost = QStringLiteral("one.one.one.one");
    s.centralBankRatesHost = QStringLiteral("www.tcmb.gov.tr");
    s.exchangeRateApiHost = QStringLiteral("api.frankfurter.app");
    s.publicIpUrl = QStringLiteral("https://api.ipify.org");
    s.storeListingHost = QStringLiteral("play.google.com");

    // The defaults must be in place by now: assigning one after its overlay would discard the
    // variable's value.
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
    // Lowercased after the overlay, so the address has one spelling whatever case the variable
    // used. `toLower` ignores the system locale, so "I" becomes "i" on a Turkish computer too.
    s.rootAdministratorEmail = s.rootAdministratorEmail.toLower();
    overlay(environment, "KORVALINE_SEED_SALES_EMAIL", s.seedSalesUserEmail);
    s.seedSalesUserEmail = s.seedSalesUserEmail.toLower();
    overlay(environment, "KORVALINE_SEED_PRODUCTION_EMAIL", s.seedProductionUserEmail);
    s.seedProductionUserEmail = s.seedProductionUserEmail.toLower();
    return s;
}

const InstallationSettings &InstallationSettings::current()
{
    // Built on the first call, even if several threads race for it; a variable changed later in
    // the run is not seen.
    static const InstallationSettings settings = fromEnvironment();
    return settings;
}

} // namespace core
