// The application on a second computer of the firm, as its own process: the back end opened from
// its deployment settings (KORVALINE_DATABASE_PATH beside the first instance, or
// KORVALINE_BACKEND_URL for the firm's server), then the user signs in and takes the seat the way
// the application's sign-in does. Used by the sign-in flow test; not a test itself.
//   app_second_computer <email> <password> <company> <device name> <public address URL>
// Prints "seat taken" once the seat is its own, then runs until it is killed.
#include "cloud/backend/account_client_provider.h"
#include "cloud/backend/back_end.h"
#include "cloud/backend/document_store_provider.h"
#include "cloud/backend/functions_provider.h"
#include "cloud/accounts/account_client.h"
#include "core/firebase/company_context.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/stores/local_preferences.h"
#include "engine/channel_registry.h"
#include "features/auth/controllers/session_controller.h"
#include "features/auth/repositories/account_repositories.h"
#include "features/auth/services/auth_service.h"
#include "features/auth/services/device_context_service.h"
#include "features/auth/services/device_identity_service.h"
#include "features/auth/services/session_ip_service.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/secure_storage_channel.h"
#include "tests/core/support/fake_connectivity_channel.h"
#include "tests/support/registered_back_end.h"

#include <QApplication>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

using namespace core;
using namespace features;
using namespace features::auth;

namespace {

// This computer's keyring: its own, so its device id differs from the first instance's.
class MemoryKeyring : public plugins::SecureStorageChannel {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = values_.constFind(key);
        co_return it == values_.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        values_.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        values_.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> values_;
};

int fail(const char *what)
{
    std::fprintf(stderr, "app_second_computer: %s\n", what);
    return 1;
}

QCoro::Task<int> run(QStringList args, SessionController *session)
{
    const std::shared_ptr<cloud::AccountClient> auth = AuthService::instance().client();
    if (!auth)
        co_return fail("the back end did not start");
    const cloud::AuthUser user = co_await auth->signInWithEmailAndPassword(args.at(0), args.at(1));
    co_await CompanyContext::instance().resolve(args.at(2), QStringLiteral("modular_tank"));
    co_await session->claimAndBind(user.uid);
    std::puts("seat taken");
    std::fflush(stdout);
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    if (args.size() != 5)
        return fail("usage: app_second_computer <email> <password> <company> <device name> <address URL>");
    QTemporaryDir home;
    LocalPreferences::resetInstanceForTesting(home.filePath(QStringLiteral("prefs")));
    AccountRepositories::install();

    const auto core = std::make_shared<cloud::BackEnd>(cloud::DeploymentSettings::fromEnvironment());
    // The application registers its back end's rules in its wiring; this program runs without it.
    testsupport::registerBackEndRules(*core);
    auto &channels = engine::ChannelRegistry::instance();
    channels.serve<cloud::BackEnd>(QString::fromLatin1(plugins::channels::kFirebaseCore), core);
    channels.serve<cloud::AccountClientProvider>(QString::fromLatin1(plugins::channels::kFirebaseAuth), std::make_shared<cloud::AccountClientProvider>(core));
    channels.serve<cloud::DocumentStoreProvider>(QString::fromLatin1(plugins::channels::kCloudFirestore), std::make_shared<cloud::DocumentStoreProvider>(core));
    channels.serve<cloud::FunctionsProvider>(QString::fromLatin1(plugins::channels::kCloudFunctions), std::make_shared<cloud::FunctionsProvider>(core));
    const auto network = FakeConnectivityChannel::serve();
    QCoro::waitFor(FirebaseBootstrap::initialize());
    if (!FirebaseBootstrap::isInitialized())
        return fail("the back end did not start");

    const auto keyring = std::make_shared<MemoryKeyring>();
    auto identity = std::make_shared<DeviceIdentityService>([keyring] { return keyring; });
    const QString name = args.at(3);
    SessionController session(std::make_unique<DeviceContextService>(identity, [name] {
                                  return DeviceContextService::Metadata{name, QStringLiteral("Linux Test 1")};
                              }),
                              std::make_unique<SessionIpService>(QUrl(args.at(4))));
    int code = 1;
    QCoro::waitFor([](QStringList a, SessionController *s, int &out) -> QCoro::Task<void> {
        try {
            out = co_await run(std::move(a), s);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "app_second_computer: %s\n", e.what());
            out = 1;
        }
    }(args, &session, code));
    if (code != 0)
        return code;
    return application.exec();
}
