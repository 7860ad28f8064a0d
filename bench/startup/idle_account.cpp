// Prepares the idle figure's signed-in start of the real program (startup_bench.py --idle): a new
// firm signed up on the embedded back end the way the sign-up page does it, its founder's address
// verified, and the founder left signed in. The database comes from the deployment settings
// (KORVALINE_DATABASE_PATH, KORVALINE_OUTBOX_DIR); the preferences and the remembered sign-in go
// where the program keeps them (the application's data folder, the secure store), so the program
// started next with the same environment opens on the signed-in shell. Not a benchmark itself.
//   startup_idle_account <email> <password>
#include "app/back_end_features.h"
#include "cloud/accounts/account_client.h"
#include "cloud/accounts/auth_store.h"
#include "cloud/backend/account_client_provider.h"
#include "cloud/backend/back_end.h"
#include "cloud/backend/document_store_provider.h"
#include "cloud/backend/functions_provider.h"
#include "core/firebase/firebase_bootstrap.h"
#include "engine/channel_registry.h"
#include "features/auth/repositories/account_repositories.h"
#include "features/auth/services/auth_service.h"
#include "features/auth/services/tenant_registration_service.h"
#include "korvaline_version.h"
#include "plugins/api/channel_names.h"
#include "plugins/firebase_auth/secure_store_auth_persistence.h"
#include "plugins/secure_storage/secure_storage.h"
#include "tests/core/support/fake_connectivity_channel.h"

#include <QApplication>
#include <QCoroTask>

#include <cstdio>
#include <exception>

using namespace core;
using namespace features::auth;

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "startup_idle_account: %s\n", what);
    return 1;
}

QCoro::Task<void> signUp(QString email, QString password, QString databasePath)
{
    TenantRegistrationService registration;
    auto registering = registration.registerNewTenant(email, password);
    co_await registering;
    const std::shared_ptr<cloud::AccountClient> auth = AuthService::instance().client();
    if (!auth || !auth->currentUser())
        throw std::runtime_error("the sign-up left nobody signed in");
    // What following the verification e-mail's link does to the account.
    cloud::AuthStore::open(databasePath)->setEmailVerified(auth->currentUser()->uid, true);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // The program names its data folder (preferences, the secure store's file) after these.
    QCoreApplication::setOrganizationName(QStringLiteral(KORVALINE_COMPANY_NAME));
    QCoreApplication::setApplicationName(QStringLiteral(KORVALINE_PRODUCT_NAME));
    const QStringList args = application.arguments().mid(1);
    if (args.size() != 2)
        return fail("usage: startup_idle_account <email> <password>");
    AccountRepositories::install();

    // The back end as the program's plugins serve it, with the default app's sign-in kept in the
    // program's secure store.
    const auto core = std::make_shared<cloud::BackEnd>(cloud::DeploymentSettings::fromEnvironment());
    cloud::BackEndRegistry registry = core->backEnd();
    app::BackEndFeatures::registerIn(registry);
    auto &channels = engine::ChannelRegistry::instance();
    channels.serve<plugins::SecureStorageChannel>(QString::fromLatin1(plugins::channels::kSecureStorage),
                                                  std::make_shared<plugins::SecureStorage>());
    core->setAuthPersistenceFactory([&channels](const QString &appName) -> std::shared_ptr<cloud::AuthPersistence> {
        if (appName != cloud::BackEndSession::kDefaultName)
            return nullptr;
        return std::make_shared<plugins::SecureStoreAuthPersistence>(channels);
    });
    channels.serve<cloud::BackEnd>(QString::fromLatin1(plugins::channels::kFirebaseCore), core);
    channels.serve<cloud::AccountClientProvider>(QString::fromLatin1(plugins::channels::kFirebaseAuth),
                                                std::make_shared<cloud::AccountClientProvider>(core));
    channels.serve<cloud::DocumentStoreProvider>(QString::fromLatin1(plugins::channels::kCloudFirestore),
                                                 std::make_shared<cloud::DocumentStoreProvider>(core));
    channels.serve<cloud::FunctionsProvider>(QString::fromLatin1(plugins::channels::kCloudFunctions),
                                             std::make_shared<cloud::FunctionsProvider>(core));
    // The sign-up asks about the device's network; this computer's answer does not matter here.
    const auto network = FakeConnectivityChannel::serve();
    network->plugIn();
    QCoro::waitFor(FirebaseBootstrap::initialize());
    if (!FirebaseBootstrap::isInitialized())
        return fail("the back end did not start");

    int code = 0;
    QCoro::waitFor([](QStringList a, QString path, int &out) -> QCoro::Task<void> {
        try {
            auto signingUp = signUp(a.at(0), a.at(1), std::move(path));
            co_await signingUp;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "startup_idle_account: %s\n", e.what());
            out = 1;
        }
    }(args, core->settings().databasePath, code));
    return code;
}
