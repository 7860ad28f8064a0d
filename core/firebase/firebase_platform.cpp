#include "core/firebase/firebase_platform.h"

#include "cloud/backend/back_end.h"
#include "cloud/backend/firebase_options.h"
#include "cloud/backend/document_store_provider.h"
#include "cloud/backend/functions_provider.h"
#include "cloud/backend/back_end_session.h"
#include "cloud/remote/backend_connection.h"
#include "core/firebase/firebase_service.h"
#include "core/services/network_controller.h"
#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"

#include <algorithm>

namespace core {

namespace {

std::shared_ptr<cloud::BackEnd> firebaseCore()
{
    return engine::ChannelRegistry::instance().lookup<cloud::BackEnd>(
        QString::fromLatin1(plugins::channels::kFirebaseCore));
}

} // namespace

bool FirebasePlatform::defaultAppExists()
{
    const auto apps = firebaseCore()->apps();
    return std::any_of(apps.begin(), apps.end(), [](const auto &app) { return app->isDefault(); });
}

QCoro::Task<void> FirebasePlatform::initializeDefaultApp()
{
    const auto core = firebaseCore();
    // Reading every page of a large database would hold the first frame back; the splash waits
    // for it before it goes anywhere (FirebaseBootstrap::checkStore).
    core->checkPagesBesideStartUp(true);
    auto initializing = core->initializeApp(cloud::FirebaseOptions::fromDeploymentSettings());
    const std::shared_ptr<cloud::BackEndSession> app = co_await initializing;
    // The blocking overlay says so while the line to the firm's server is being made again.
    NetworkController::instance().followBackendConnection(app->connection(), core->settings().backendUrl.trimmed());
}

QCoro::Task<void> FirebasePlatform::checkStorePages()
{
    const auto core = firebaseCore();
    auto checking = core->pageCheck();
    co_await checking;
}

cloud::DocumentStore FirebasePlatform::defaultFirestore()
{
    return engine::ChannelRegistry::instance()
        .lookup<cloud::DocumentStoreProvider>(QString::fromLatin1(plugins::channels::kCloudFirestore))
        ->instanceFor();
}

cloud::BackEndFunctions FirebasePlatform::defaultFunctions()
{
    return engine::ChannelRegistry::instance()
        .lookup<cloud::FunctionsProvider>(QString::fromLatin1(plugins::channels::kCloudFunctions))
        ->instanceFor();
}

QCoro::Task<void> FirebasePlatform::reachBackEnd()
{
    // A read would do as well, but every collection is refused to someone (a signed-out
    // computer at the splash, to begin with), and each refusal lands in the server's log.
    FirebaseService::instance().firestore();
    std::shared_ptr<cloud::BackendConnection> connection;
    for (const auto &app : firebaseCore()->apps()) {
        if (app->isDefault())
            connection = app->connection();
    }
    if (!connection)
        co_return;
    co_await connection->ping();
}

QCoro::Task<void> FirebasePlatform::enableNetwork()
{
    // The embedded store has no network of its own to switch back on; what remains is the
    // check that there is a store at all, which fails in the local-only mode.
    FirebaseService::instance().firestore();
    co_return;
}

} // namespace core
