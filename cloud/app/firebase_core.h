#pragma once

#include "cloud/app/firebase_app.h"
#include "cloud/app/firebase_options.h"
#include "cloud/cloud_export.h"
#include "cloud/deployment_settings.h"
#include "cloud/functions/function_registry.h"
#include "cloud/store_file.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

namespace cloud {

class AccountMailer;
class AuthPersistence;
class AuthStore;

// The apps of one process and the back end they open: the default app and any named secondary
// ones (a secondary app signs accounts in and out without touching the default app's user).
// Every app opens the deployment's engine at its database location: the accounts and the
// documents share the one file. Failures are
// FirebaseException with plugin "firebase_core".
class KORVALINE_CLOUD_EXPORT FirebaseCore {
public:
    using PersistenceFactory =
        std::function<std::shared_ptr<AuthPersistence>(const QString &appName)>;

    explicit FirebaseCore(DeploymentSettings settings = DeploymentSettings::current());
    ~FirebaseCore();

    // The process's own instance, on the process's deployment settings.
    static std::shared_ptr<FirebaseCore> shared();

    const DeploymentSettings &settings() const noexcept { return settings_; }

    // The back end's callables. The process that hosts the back end registers them here at
    // start-up; every app of this core calls them in this process.
    std::shared_ptr<FunctionRegistry> functionRegistry() const { return functionRegistry_; }

    // Where each new app keeps its signed-in account between runs; none by default.
    void setAuthPersistenceFactory(PersistenceFactory factory);

    // Opens the engine for a new app and restores its signed-in account. "duplicate-app" when the
    // name is taken; "unavailable" (naming the database) when the engine cannot be reached. With
    // a server address in the settings the app talks to the firm's server instead, on a
    // connection of its own, and no database is opened here.
    QCoro::Task<std::shared_ptr<FirebaseApp>> initializeApp(
        FirebaseOptions options, QString name = FirebaseApp::kDefaultName);
    // "no-app" when no app of that name exists.
    std::shared_ptr<FirebaseApp> app(const QString &name = FirebaseApp::kDefaultName) const;
    QList<std::shared_ptr<FirebaseApp>> apps() const;
    // Forgets the app; its name can be initialised again. Holders of it see isDeleted().
    void deleteApp(const QString &name);

private:
    std::shared_ptr<AuthStore> authStore();
    // The back end in this process on the database file, or the firm's server (backendUrl).
    QCoro::Task<std::shared_ptr<FirebaseApp>> initializeEmbeddedApp(FirebaseOptions options, QString name,
                                                                    std::shared_ptr<AuthPersistence> persistence);
    QCoro::Task<std::shared_ptr<FirebaseApp>> initializeRemoteApp(FirebaseOptions options, QString name,
                                                                  std::shared_ptr<AuthPersistence> persistence);
    StoreFile::Options storeOptions() const;

    DeploymentSettings settings_;
    PersistenceFactory persistenceFactory_;
    std::shared_ptr<AccountMailer> mailer_;
    std::shared_ptr<AuthStore> authStore_;
    std::shared_ptr<FunctionRegistry> functionRegistry_ = std::make_shared<FunctionRegistry>();
    mutable QMutex mutex_;
    QMap<QString, std::shared_ptr<FirebaseApp>> apps_;
};

} // namespace cloud
