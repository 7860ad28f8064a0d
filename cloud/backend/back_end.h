#pragma once

#include "cloud/backend/back_end_session.h"
#include "cloud/backend/firebase_options.h"
#include "cloud/cloud_export.h"
#include "cloud/deployment_settings.h"
#include "cloud/documents/access_rule_set.h"
#include "cloud/functions/back_end_registry.h"
#include "cloud/functions/function_registry.h"
#include "cloud/functions/trigger_registry.h"
#include "cloud/store_file.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace cloud {

class AccountMailer;
class AuthPersistence;
class AccountStore;
class LocalDocumentBackend;

// The apps of one process and the back end they open: the default app and any named secondary
// ones (a secondary app signs accounts in and out without touching the default app's user).
// Every app opens the deployment's engine at its database location: the accounts and the
// documents share the one file. Failures are
// BackEndException with plugin "back_end".
class KORVALINE_CLOUD_EXPORT BackEnd {
public:
    using PersistenceFactory =
        std::function<std::shared_ptr<AuthPersistence>(const QString &appName)>;

    explicit BackEnd(DeploymentSettings settings = DeploymentSettings::current());
    ~BackEnd();

    // The process's own instance, on the process's deployment settings.
    static std::shared_ptr<BackEnd> shared();

    const DeploymentSettings &settings() const noexcept { return settings_; }

    // The back end's callables. The process that hosts the back end registers them here at
    // start-up; every app of this core calls them in this process.
    std::shared_ptr<FunctionRegistry> functionRegistry() const { return functionRegistry_; }
    // The back end's triggers, registered beside the callables; they run after the commits of
    // every app of this core.
    std::shared_ptr<TriggerRegistry> triggerRegistry() const { return triggerRegistry_; }
    // The access rules of every embedded app of this core: none until the hosting process
    // registers its features' rules, and until then every call of a signed-in app is refused.
    std::shared_ptr<AccessRuleSet> accessRules() const { return accessRules_; }
    // Where the hosting process registers its features' rules, index hints, callables and
    // triggers, before the first app opens.
    BackEndRegistry backEnd() const { return BackEndRegistry(*functionRegistry_, *triggerRegistry_, *accessRules_); }

    // Where each new app keeps its signed-in account between runs; none by default.
    void setAuthPersistenceFactory(PersistenceFactory factory);

    // Opens the engine for a new app and restores its signed-in account. "duplicate-app" when the
    // name is taken; "unavailable" (naming the database) when the engine cannot be reached. With
    // a server address in the settings the app talks to the firm's server instead, on a
    // connection of its own, and no database is opened here.
    QCoro::Task<std::shared_ptr<BackEndSession>> initializeApp(
        FirebaseOptions options, QString name = BackEndSession::kDefaultName);
    // "no-app" when no app of that name exists.
    std::shared_ptr<BackEndSession> app(const QString &name = BackEndSession::kDefaultName) const;
    QList<std::shared_ptr<BackEndSession>> apps() const;
    // Forgets the app; its name can be initialised again. Holders of it see isDeleted().
    void deleteApp(const QString &name);

    // The first app that opens the database leaves the reading of its every page (which takes
    // longer the more the database holds) to a worker, beside the process's start-up, instead of
    // reading them before the app exists; the process's later apps never read them again.
    void checkPagesBesideStartUp(bool beside);
    // That worker's check: completes when it has, and fails with StoreFileException ("damaged",
    // plugin "back_end") when a page cannot be read. Completes at once when none was
    // started. May be awaited any number of times.
    QCoro::Task<void> pageCheck();

private:
    std::shared_ptr<AccountStore> authStore();
    // The back end in this process on the database file, or the firm's server (backendUrl).
    QCoro::Task<std::shared_ptr<BackEndSession>> initializeEmbeddedApp(FirebaseOptions options, QString name,
                                                                    std::shared_ptr<AuthPersistence> persistence);
    QCoro::Task<std::shared_ptr<BackEndSession>> initializeRemoteApp(FirebaseOptions options, QString name,
                                                                  std::shared_ptr<AuthPersistence> persistence);
    StoreFile::Options storeOptions() const;

    DeploymentSettings settings_;
    PersistenceFactory persistenceFactory_;
    std::shared_ptr<AccountMailer> mailer_;
    std::shared_ptr<AccountStore> authStore_;
    std::shared_ptr<FunctionRegistry> functionRegistry_ = std::make_shared<FunctionRegistry>();
    std::shared_ptr<TriggerRegistry> triggerRegistry_ = std::make_shared<TriggerRegistry>();
    // The rule-free handle through which the trigger runs left in the outbox by an earlier run
    // of the process are swept, opened with the first embedded app.
    std::shared_ptr<LocalDocumentBackend> outboxStore_;
    std::shared_ptr<AccessRuleSet> accessRules_ = std::make_shared<AccessRuleSet>();
    mutable QMutex mutex_;
    QMap<QString, std::shared_ptr<BackEndSession>> apps_;
    bool checkPagesBesideStartUp_ = false;
    bool pagesChecked_ = false;
    std::optional<QFuture<std::exception_ptr>> pageCheck_;
};

} // namespace cloud
