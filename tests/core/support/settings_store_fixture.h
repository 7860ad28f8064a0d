#pragma once

#include "cloud/documents/document_store.h"
#include "core/firebase/company_context.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/firebase/firestore_path_resolver.h"
#include "core/models/organization_settings.h"
#include "core/models/organization_settings_firestore.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/organization_settings_persistence_service.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "tests/core/support/task_result.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace core;

// The settings store of one device, its local preferences in a temporary folder and, when a test
// asks for it, the back end as a temporary document store that a second "device" can write to.
class SettingsStoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LocalPreferences::resetInstanceForTesting(prefsDir_.path());
        CompanyContext::resetForTesting();
        FirebaseBootstrap::resetForTesting();
        FirebaseConnectivityGuard::resetForTesting();
        AppRepositoryRegistry::resetForTesting();
        AppSettings::resetInstanceForTesting();
    }

    void TearDown() override
    {
        if (persistence_)
            persistence_->stopRemoteSync();
        AppSettings::resetInstanceForTesting();
        persistence_.reset();
        AppRepositoryRegistry::resetForTesting();
        FirebaseConnectivityGuard::resetForTesting();
        FirebaseBootstrap::resetForTesting();
        CompanyContext::resetForTesting();
        LocalPreferences::resetInstanceForTesting();
    }

    // The store, saving through this device's persistence.
    AppSettings &settings()
    {
        persistence();
        return AppSettings::instance();
    }
    LocalPreferences &prefs() { return LocalPreferences::instance(); }

    // The back end is in use: the default app exists and a connectivity check has just passed.
    void useBackEnd()
    {
        FirebaseBootstrap::setPlatformForTesting(FirebaseBootstrap::Platform{
            [] { return true; }, []() -> QCoro::Task<void> { co_return; }});
        resultOf(FirebaseBootstrap::initialize());
        ASSERT_TRUE(FirebaseBootstrap::isInitialized());
        FirebaseConnectivityGuard::cacheVerifiedAccess();
    }

    void signIn(const QString &companyId) { resultOf(CompanyContext::instance().resolve(companyId, QString())); }
    void signOut() { resultOf(CompanyContext::instance().clear()); }

    // This device's handle on the store.
    cloud::DocumentStore &deviceDb()
    {
        if (!deviceDb_)
            deviceDb_ = cloud::DocumentStore::openUnchecked(storeDir_.filePath(QStringLiteral("store.db")));
        return *deviceDb_;
    }
    // Another desktop of the firm, on the same database file.
    cloud::DocumentStore &otherDeviceDb()
    {
        if (!otherDb_)
            otherDb_ = cloud::DocumentStore::openUnchecked(storeDir_.filePath(QStringLiteral("store.db")));
        return *otherDb_;
    }

    static cloud::DocumentReference documentOf(const cloud::DocumentStore &db, const QString &companyId)
    {
        return FirestorePathResolver(db, companyId, QString::fromLatin1(CompanyContext::kDefaultProductId))
            .organizationSettingsDocument();
    }

    // The persistence of this device, reaching the signed-in tenant's document through the
    // device's handle; the settings store saves through it.
    OrganizationSettingsPersistenceService &persistence()
    {
        if (!persistence_) {
            persistence_ = std::make_unique<OrganizationSettingsPersistenceService>(FirestoreOrganizationSettingsService(
                [this]() -> std::optional<cloud::DocumentReference> {
                    if (!CompanyContext::instance().isResolved())
                        return std::nullopt;
                    return documentOf(deviceDb(), CompanyContext::instance().companyId());
                }));
        }
        AppSettings::instance().setOrganizationSettingsPersistenceForTesting(persistence_.get());
        return *persistence_;
    }

    // What the next start of the application would find: same preference file, same database,
    // everything in memory new.
    void restartApp()
    {
        if (persistence_)
            persistence_->stopRemoteSync();
        AppSettings::resetInstanceForTesting();
        persistence_.reset();
        LocalPreferences::resetInstanceForTesting(prefsDir_.path());
    }

    // Another device saving the organisation settings document directly.
    void writeFromOtherDevice(const QString &companyId, const OrganizationSettings &record)
    {
        resultOf(documentOf(otherDeviceDb(), companyId)
                     .set(OrganizationSettingsFirestore::toFirestore(record), cloud::SetOptions::merge()));
    }

    cloud::MapValue remoteData(const QString &companyId)
    {
        return resultOf(documentOf(otherDeviceDb(), companyId).get()).data();
    }

    static OrganizationSettings withUsdRate(double rate, qint64 revision)
    {
        OrganizationSettings::Fields fields = OrganizationSettings::defaults().fields();
        fields.usdRate = rate;
        fields.settingsRevision = revision;
        return OrganizationSettings(fields);
    }

    QTemporaryDir prefsDir_;
    QTemporaryDir storeDir_;
    std::optional<cloud::DocumentStore> deviceDb_;
    std::optional<cloud::DocumentStore> otherDb_;
    std::unique_ptr<OrganizationSettingsPersistenceService> persistence_;
};
