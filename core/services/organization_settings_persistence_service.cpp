/*
 * Keeps one tenant's organization settings in step between the in-memory store, the local
 * preferences cache and the tenant's remote document. loadInto() fills the store from the cache
 * and then from the remote, save() writes the cache before the remote, and startRemoteSync() feeds
 * later snapshots through applyRemoteSettings(). These paths share knownRevision_, which rises
 * with what is loaded, saved or received and against which older snapshots are dropped. It belongs
 * to a single tenant, so adoptCurrentTenant() has to run before it is used.
 */
#include "core/services/organization_settings_persistence_service.h"

#include "core/firebase/company_context.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/models/pricing_rule_format_exception.h"
#include "core/models/volume_pricing_tier_list_helper.h"
#include "core/models/volume_pricing_tier_resolver.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "core/stores/local_preferences_exception.h"
#include "core/utils/exchange_rate_rounding.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace core {

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Bounds a rate to 0 to 100: 120 becomes 100 and -5 becomes 0.
double percent(double value)
{
    return std::clamp(value, 0.0, 100.0);
}

// Gives nothing on a parse error, which lets the readers below move on to their next source
// instead of handling an exception.
std::optional<QJsonDocument> parseJson(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

QString toJsonText(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The cache of one tenant: every read of another tenant's cache, or of a key that is not there,
// gives nothing, so the fallbacks below apply alike.
class CacheReader {
public:
    explicit CacheReader(bool usable)
        : prefs_(LocalPreferences::instance())
        , usable_(usable)
    {
    }

    // False for another tenant's cache too, so readTiers() then takes the same path as for a cache
    // that has no tiers.
    bool contains(const char *name) const { return usable_ && prefs_.containsKey(key(name)); }
    std::optional<double> real(const char *name) const
    {
        return usable_ ? prefs_.getDouble(key(name)) : std::nullopt;
    }
    std::optional<qint64> integer(const char *name) const
    {
        return usable_ ? prefs_.getInt(key(name)) : std::nullopt;
    }
    std::optional<QString> text(const char *name) const
    {
        return usable_ ? prefs_.getString(key(name)) : std::nullopt;
    }
    std::optional<QStringList> texts(const char *name) const
    {
        return usable_ ? prefs_.getStringList(key(name)) : std::nullopt;
    }

private:
    LocalPreferences &prefs_;
    bool usable_;
};

using Service = OrganizationSettingsPersistenceService;

// Tries the full configurations first, then the plain labels, then the labels as JSON text, and
// ends with the defaults. Each source that is missing, empty or unreadable hands over to the next.
QList<PaymentTypeConfig> readPaymentTypes(const CacheReader &cache)
{
    if (const auto configs = cache.text(Service::kPaymentTypeConfigsKey); configs && !configs->isEmpty()) {
        if (const auto document = parseJson(*configs)) {
            // parseList() takes a QJsonValue, so a document whose root is an object is passed on
            // as well as one whose root is an array.
            const QJsonValue value = document->isArray() ? QJsonValue(document->array()) : QJsonValue(document->object());
            const QList<PaymentTypeConfig> types = PaymentTypeConfig::parseList(value);
            if (!types.isEmpty())
                return types;
        }
    }
    if (const auto labels = cache.texts(Service::kPaymentTypesKey); labels && !labels->isEmpty()) {
        QList<PaymentTypeConfig> types;
        for (const QString &label : *labels)
            types.append(PaymentTypeConfig::fromLegacyLabel(label));
        return types;
    }
    // Older versions kept the labels as the JSON text of a list.
    if (const auto text = cache.text(Service::kPaymentTypesKey); text && !text->isEmpty()) {
        if (const auto document = parseJson(*text); document && document->isArray())
            return PaymentTypeConfig::parseList(document->array());
    }
    return PaymentTypeConfig::defaults();
}

// A missing key and a bad value are treated differently. Without the key, the tiers are built from
// the margin and discount the caller has already read; with text that does not parse, they are
// built from the fixed pair 25 and 20.
QList<VolumePricingTier> readTiers(const CacheReader &cache, double legacyMargin, double legacyDiscount)
{
    QList<VolumePricingTier> tiers;
    if (!cache.contains(Service::kVolumePricingTiersKey)) {
        // Caches from before the tiers hold only the single margin and discount.
        tiers = VolumePricingTierResolver::migrateFromLegacy(legacyMargin, legacyDiscount);
    } else {
        try {
            tiers = VolumePricingTierResolver::parseTiersJson(cache.text(Service::kVolumePricingTiersKey).value_or(QString()));
        } catch (const PricingRuleFormatException &) {
            tiers = VolumePricingTierResolver::migrateFromLegacy(25, 20);
        }
    }
    // Ids are made unique and the order normalized whichever branch supplied the tiers, so the
    // rest of the code gets one form.
    return VolumePricingTierListHelper::normalizeOrder(VolumePricingTierListHelper::ensureUniqueIds(tiers));
}

// Missing text, bad JSON, a root that is not an array and a list without one usable price all end
// in the default parameters. Otherwise the usable entries are kept: of three items with one
// malformed, two are passed to fromList().
BomUnitPriceParameters readPriceParams(const CacheReader &cache)
{
    const auto text = cache.text(Service::kPriceParamsKey);
    if (!text)
        return BomUnitPriceParameters();
    const auto document = parseJson(*text);
    if (!document || !document->isArray())
        return BomUnitPriceParameters();
    QList<BomPriceParameter> read;
    for (const QJsonValue &item : document->array()) {
        if (!item.isObject())
            continue;
        try {
            read.append(BomPriceParameter::fromJson(item.toObject()));
        } catch (const PricingRuleFormatException &) {
            // A single bad price is skipped; its key takes the default.
        }
    }
    return read.isEmpty() ? BomUnitPriceParameters() : BomUnitPriceParameters::fromList(read);
}

} // namespace

// The live subscription to the tenant's document, remembering the store it feeds and the tenant
// it was started for.
class OrganizationSettingsPersistenceService::RemoteListener {
public:
    RemoteListener(AppSettings &settings, QString tenant)
        : settings_(&settings)
        , tenant_(std::move(tenant))
    {
    }
    ~RemoteListener() { stop(); }

    // Separate from the constructor because the watch callback needs this object's address before
    // there is a registration to hand over.
    void start(std::optional<cloud::ListenerRegistration> registration) { registration_ = std::move(registration); }
    // Runs twice on the usual way out, once from stopRemoteSync() and once from the destructor;
    // the emptied registration turns the second run into a no-op. Clearing settings_ makes the
    // callback's null test drop a snapshot that arrives after the stop but before the destruction.
    void stop()
    {
        if (registration_)
            registration_->remove();
        registration_.reset();
        settings_ = nullptr;
    }

    AppSettings *settings() const { return settings_; }
    const QString &tenant() const { return tenant_; }

private:
    AppSettings *settings_;
    QString tenant_;
    std::optional<cloud::ListenerRegistration> registration_;
};

OrganizationSettingsPersistenceService::OrganizationSettingsPersistenceService()
    : OrganizationSettingsPersistenceService(FirestoreOrganizationSettingsService())
{
}

OrganizationSettingsPersistenceService::OrganizationSettingsPersistenceService(FirestoreOrganizationSettingsService remote)
    : remote_(std::move(remote))
{
}

// Defined here because destroying listener_ needs the complete RemoteListener type. Its destructor
// also ends a subscription that is still running.
OrganizationSettingsPersistenceService::~OrganizationSettingsPersistenceService() = default;

// The cached values are applied before the first wait, so the store is filled even when the remote
// read is slow or fails. `settings` is held by reference across the waits and must outlive the
// task.
QCoro::Task<void> OrganizationSettingsPersistenceService::loadInto(AppSettings &settings, bool syncRemote)
{
    adoptCurrentTenant();
    const OrganizationSettings cached = readFromPreferences();
    settings.applyOrganizationSettings(cached);
    rememberRevision(cached.settingsRevision());
    syncLegacyPricingRatesFromTiers(settings);

    if (!syncRemote || !FirebaseBootstrap::isInitialized())
        co_return;

    // Noted before the wait, to be compared with the tenant signed in when the answer arrives.
    const QString tenant = currentTenantKey();
    try {
        const std::optional<OrganizationSettings> remote = co_await remote_.fetch();
        // Signed out or switched firm while the read was under way: the answer is someone else's.
        if (currentTenantKey() != tenant)
            co_return;
        if (remote) {
            settings.applyOrganizationSettings(*remote);
            rememberRevision(remote->settingsRevision());
            syncLegacyPricingRatesFromTiers(settings);
            writeToPreferences(settings.organizationSettings().withRevision(knownRevision_));
        } else {
            // The tenant's first device: its values start the document, at revision 0.
            co_await remote_.save(settings.organizationSettings());
        }
    } catch (const LocalPreferencesException &) {
        // Rethrown ahead of the general handler, so a failed cache write reaches the caller
        // instead of passing for an unreachable back end.
        throw;
    } catch (const std::exception &) {
        // Offline, refused or blocked: the cached values stay, and the next load tries again.
    }
}

// The cache is written outside the try block: if that fails, the exception goes to the caller and
// nothing is sent. After that, exceptions from the remote write become a failure result, while the
// cache keeps the new values and the raised revision.
QCoro::Task<OrganizationSettingsSaveResult> OrganizationSettingsPersistenceService::save(AppSettings &settings)
{
    adoptCurrentTenant();
    // Taken before anything waits, so saves that overlap still get increasing revisions.
    const qint64 revision = ++knownRevision_;
    const OrganizationSettings record = settings.organizationSettings().withRevision(revision);
    // Written before the first wait, while the tenant adopted above is still the current one;
    // writeToPreferences() tags the cache with whichever tenant is current when it runs.
    writeToPreferences(record);

    if (!FirebaseBootstrap::isInitialized())
        co_return OrganizationSettingsSaveResult::notShared();
    try {
        const bool written = co_await remote_.save(record);
        // A write that returns false without throwing is reported as not shared, the same result
        // as when Firebase is not initialized.
        co_return written ? OrganizationSettingsSaveResult::saved() : OrganizationSettingsSaveResult::notShared();
    } catch (const cloud::BackEndException &e) {
        co_return OrganizationSettingsSaveResult::failure(e.code(), e.message());
    } catch (const FirebaseConnectivityBlockedException &e) {
        co_return OrganizationSettingsSaveResult::failure(QString::fromLatin1(cloud::codes::kUnavailable),
                                                          QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        co_return OrganizationSettingsSaveResult::failure(QStringLiteral("unknown"), QString::fromUtf8(e.what()));
    }
}

// Stores the current values under the revision already known. Nothing is sent, so no new number is
// used up.
void OrganizationSettingsPersistenceService::saveLocalCache(AppSettings &settings)
{
    adoptCurrentTenant();
    writeToPreferences(settings.organizationSettings().withRevision(knownRevision_));
}

// Replaces a running subscription, so at most one feeds the store. Without an initialized Firebase
// or a resolved company, the old one is still stopped and no new one starts.
void OrganizationSettingsPersistenceService::startRemoteSync(AppSettings &settings)
{
    stopRemoteSync();
    if (!FirebaseBootstrap::isInitialized() || !CompanyContext::instance().isResolved())
        return;
    adoptCurrentTenant();

    auto listener = std::make_unique<RemoteListener>(settings, currentTenantKey());
    RemoteListener *raw = listener.get();
    // Ownership moves to listener_ before watch() is called, so the object is already in place
    // should a snapshot come during that call.
    listener_ = std::move(listener);
    raw->start(remote_.watch(
        [this, raw](const std::optional<OrganizationSettings> &record) {
            // A snapshot of a firm that is no longer signed in must not reach the store.
            if (!record || !raw->settings() || currentTenantKey() != raw->tenant())
                return;
            applyRemoteSettings(*raw->settings(), *record);
        },
        [](const cloud::BackEndException &) {
            // The store keeps its values; the next sign-in listens again.
        }));
}

// listener_ is emptied first, so the member no longer points to a subscription that is being taken
// down. The local pointer destroys the listener on return; with none running, nothing happens.
void OrganizationSettingsPersistenceService::stopRemoteSync()
{
    const std::unique_ptr<RemoteListener> listener = std::move(listener_);
    if (listener)
        listener->stop();
}

// Copies the last tier, in normalized order, into the single margin and discount values. A last
// tier of 30 and 15 sets profitability to 30 and the maximum discount to 15. Without tiers both
// keep what they had.
void OrganizationSettingsPersistenceService::syncLegacyPricingRatesFromTiers(AppSettings &settings)
{
    const QList<VolumePricingTier> tiers = VolumePricingTierListHelper::normalizeOrder(settings.volumePricingTiers());
    if (tiers.isEmpty())
        return;
    settings.bindableDefaultProfitability().setValue(percent(tiers.last().marginPercent()));
    settings.bindableMaxDiscountRate().setValue(percent(tiers.last().maxDiscountPercent()));
}

// Joins the two ids, so company `c1` with product `p1` gives `c1/p1`, and the same company with
// another product counts as another tenant. An unresolved context gives an empty key.
QString OrganizationSettingsPersistenceService::currentTenantKey()
{
    const CompanyContext &context = CompanyContext::instance();
    if (!context.isResolved())
        return QString();
    return context.companyId() + u'/' + context.productId();
}

// Revisions of two tenants cannot be compared. If 12 were carried over from one firm,
// applyRemoteSettings() would drop the next firm's revision 3 as old, so a change of tenant starts
// again from 0. The first call has no earlier tenant and leaves the number alone.
void OrganizationSettingsPersistenceService::adoptCurrentTenant()
{
    const QString tenant = currentTenantKey();
    if (revisionTenant_ && *revisionTenant_ != tenant)
        knownRevision_ = 0;
    revisionTenant_ = tenant;
}

// A value that cannot be read falls back to the one a fresh Fields object starts with, so another
// tenant's cache yields a complete record of defaults.
OrganizationSettings OrganizationSettingsPersistenceService::readFromPreferences() const
{
    // A cache without a tenant tag predates the tagging and is taken as it is.
    const std::optional<QString> cachedTenant = LocalPreferences::instance().getString(key(kCacheTenantKey));
    const CacheReader cache(!cachedTenant || *cachedTenant == currentTenantKey());

    OrganizationSettings::Fields fields;
    fields.fullModuleWidth = cache.real(kFullModuleWidthKey).value_or(fields.fullModuleWidth);
    fields.fullModuleLength = cache.real(kFullModuleLengthKey).value_or(fields.fullModuleLength);
    fields.halfModuleWidth = cache.real(kHalfModuleWidthKey).value_or(fields.halfModuleWidth);
    fields.halfModuleLength = cache.real(kHalfModuleLengthKey).value_or(fields.halfModuleLength);
    // Revision 0 for a missing entry lets a remote record numbered 0 or higher pass the revision
    // test.
    fields.settingsRevision = cache.integer(kRevisionKey).value_or(0);
    fields.kdvRate = cache.real(kKdvRateKey).value_or(fields.kdvRate);
    fields.usdRate = ExchangeRateRounding::round(cache.real(kUsdRateKey).value_or(fields.usdRate));
    fields.eurRate = ExchangeRateRounding::round(cache.real(kEurRateKey).value_or(fields.eurRate));
    fields.maxDiscountRate = percent(cache.real(kMaxDiscountRateKey).value_or(fields.maxDiscountRate));
    fields.defaultProfitability = percent(cache.real(kDefaultProfitabilityKey).value_or(fields.defaultProfitability));
    fields.paymentTypes = readPaymentTypes(cache);
    fields.productionStages = cache.texts(kProductionStagesKey).value_or(OrganizationSettings::defaultProductionStages());
    // Must come after the two rates above, which stand in for the tiers when the cache has none.
    fields.volumePricingTiers = readTiers(cache, fields.defaultProfitability, fields.maxDiscountRate);
    fields.thicknessRules = ThicknessRules::fromJsonString(cache.text(kThicknessRulesKey));
    fields.priceParams = readPriceParams(cache);
    return OrganizationSettings(std::move(fields));
}

// Stamps the record with the tenant current at this moment, not one carried by `settings`. Callers
// therefore have to be sure, after a wait, that the tenant has not changed; loadInto() and the
// watch callback test this first.
void OrganizationSettingsPersistenceService::writeToPreferences(const OrganizationSettings &settings)
{
    // Payment types are stored twice, as bare labels and as full configurations;
    // readPaymentTypes() prefers the configurations and uses the labels when those give nothing.
    QStringList labels;
    QJsonArray configs;
    for (const PaymentTypeConfig &type : settings.paymentTypes()) {
        labels.append(type.label());
        configs.append(type.toJson());
    }
    QJsonArray prices;
    for (const BomPriceParameter &price : settings.priceParams().toList())
        prices.append(price.toJson());

    // One write for all of them: the cache is never half old, half new.
    LocalPreferences::instance().setValues({
        {key(kFullModuleWidthKey), settings.fullModuleWidth()},
        {key(kFullModuleLengthKey), settings.fullModuleLength()},
        {key(kHalfModuleWidthKey), settings.halfModuleWidth()},
        {key(kHalfModuleLengthKey), settings.halfModuleLength()},
        {key(kRevisionKey), settings.settingsRevision()},
        {key(kKdvRateKey), settings.kdvRate()},
        {key(kUsdRateKey), settings.usdRate()},
        {key(kEurRateKey), settings.eurRate()},
        {key(kMaxDiscountRateKey), settings.maxDiscountRate()},
        {key(kDefaultProfitabilityKey), settings.defaultProfitability()},
        {key(kPaymentTypesKey), QJsonArray::fromStringList(labels)},
        {key(kPaymentTypeConfigsKey), toJsonText(configs)},
        {key(kProductionStagesKey), QJsonArray::fromStringList(settings.productionStages())},
        {key(kVolumePricingTiersKey), VolumePricingTierResolver::encodeTiersJson(settings.volumePricingTiers())},
        {key(kThicknessRulesKey), settings.thicknessRules().toJsonString()},
        {key(kPriceParamsKey), toJsonText(prices)},
        {key(kCacheTenantKey), currentTenantKey()},
    });
}

// The known revision never goes down here: with 8 known, a 5 leaves it at 8. Only
// adoptCurrentTenant() sets it back.
void OrganizationSettingsPersistenceService::rememberRevision(qint64 revision)
{
    knownRevision_ = std::max(knownRevision_, revision);
}

// Takes one snapshot at a time: it sets aside what arrives during an apply, drops what is older
// than the known revision, and otherwise updates the store, the legacy rates and the cache, in
// that order.
void OrganizationSettingsPersistenceService::applyRemoteSettings(AppSettings &settings, const OrganizationSettings &record)
{
    if (applying_) {
        // Something reacting to the running apply let the event loop deliver the next snapshot;
        // the latest one is applied as soon as the running apply has finished.
        pendingRemote_ = record;
        return;
    }
    // An equal revision passes. With 6 known, 5 is dropped, while 6 and 7 go on to the comparison
    // of values below.
    if (record.settingsRevision() < knownRevision_)
        return;
    if (settings.holdsOrganizationSettings(record)) {
        // This device's own save coming back, or nothing new: only the revision is news.
        rememberRevision(record.settingsRevision());
    } else {
        // Applying changes the store, and its observers may lead back into this method; the flag
        // sends such a nested call to pendingRemote_.
        applying_ = true;
        // Errors are logged and end here so that applying_ is cleared below. Left set, it would
        // make later snapshots wait in pendingRemote_ without being applied.
        try {
            settings.applyOrganizationSettings(record);
            rememberRevision(record.settingsRevision());
            syncLegacyPricingRatesFromTiers(settings);
            writeToPreferences(settings.organizationSettings().withRevision(knownRevision_));
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("Organization settings remote apply error: ") + QString::fromUtf8(e.what());
        }
        applying_ = false;
    }
    // Holds one record, not a queue: if 8 and 9 arrive while 7 is being applied, 9 overwrites 8
    // and is the one handled now.
    if (pendingRemote_) {
        const OrganizationSettings next = std::move(*pendingRemote_);
        // Emptied before the call below, which would otherwise find the same record again and
        // recurse without end. That call repeats the revision test, so a record that has become
        // old is still dropped.
        pendingRemote_.reset();
        applyRemoteSettings(settings, next);
    }
}

} // namespace core
