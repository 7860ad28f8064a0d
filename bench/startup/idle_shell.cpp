// The idle figure's program: the signed-in shell of the application in a window of the program's
// size, a manager signed in through the same hooks as the shell bench (the real start-up's
// sign-in needs an account on a back end, which this leaves out), left alone after its first
// frame. It reports the way the program and the anchor windows do (host::StartupProbe).
#include "core/firebase/firebase_bootstrap.h"
#include "core/utils/idle_workers.h"
#include "features/auth/utils/current_user.h"
#include "features/shell/pages/app_shell_route.h"
#include "host/startup_probe.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_root_navigator.h"
#include "ui/theme/app_font_loader.h"

#include <QApplication>
#include <QCoroTask>
#include <QVBoxLayout>
#include <QWidget>

using namespace features;
using namespace features::auth;

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    host::StartupProbe::installIfRequested();
    AppFontLoader::ensureLoaded();
    core::shrinkIdleWorkersPromptly(); // as the program's module does when it starts
    FirebaseBootstrap::setPlatformForTesting(FirebaseBootstrap::Platform{
        [] { return true; }, []() -> QCoro::Task<void> { co_return; }});
    QCoro::waitFor(FirebaseBootstrap::initialize());
    CurrentUser::setForTesting(
        AppUser(QStringLiteral("u1"), QStringLiteral("Ada"), QStringLiteral("ada@example.org")).withIsManager(true));

    QWidget window;
    window.resize(1280, 720);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    AppNavigator *navigator = createRootNavigator(&window);
    layout->addWidget(navigator);
    navigator->push(features::shell::makeAppShellRoute(), false);
    window.show();
    return QApplication::exec();
}
