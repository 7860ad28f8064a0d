#include "core/services/external_url_launcher_service.h"
#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/url_launcher_channel.h"
#include "tests/support/test_support.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/app_root_navigator.h"
#include "ui/shell/app_shell_controller.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

using namespace ui;

TEST(NavigatorTest, LeavingAPageDropsFocusAndBringsTheChromeBack)
{
    AppShellController::resetForTesting();
    QWidget window;
    window.resize(800, 600);
    AppNavigator *navigator = createRootNavigator(&window);
    navigator->resize(window.size());
    navigator->push(new AppPageRoute([] { return new QWidget; }), false);
    QLineEdit *field = nullptr;
    navigator->push(new AppPageRoute([&field] {
                        field = new QLineEdit;
                        return field;
                    }),
                    false);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == field; }));
    AppShellController::instance().hideChrome();

    ASSERT_TRUE(navigator->maybePop());
    EXPECT_TRUE(AppShellController::instance().chromeVisible());
    EXPECT_FALSE(AppShellController::instance().animate());
    EXPECT_TRUE(testsupport::waitUntil([] { return QApplication::focusWidget() == nullptr; }));
    EXPECT_FALSE(navigator->canPop());
    AppShellController::resetForTesting();
}

TEST(NavigatorTest, PushAndRemoveAllLeavesNothingToGoBackTo)
{
    QWidget window;
    window.resize(800, 600);
    AppNavigator navigator(&window);
    navigator.resize(window.size());
    auto first = navigator.push(new AppPageRoute([] { return new QWidget; }), false);
    navigator.push(new AppPageRoute([] { return new QWidget; }), false);
    QPointer<AppRoute> below = navigator.routes().first();

    navigator.pushAndRemoveAll(new AppPageRoute([] { return new QWidget; }));

    EXPECT_EQ(navigator.routes().size(), 1);
    EXPECT_FALSE(navigator.canPop());
    EXPECT_TRUE(first.isFinished());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(below.isNull());
}

// A page that runs a save holds the back request until the save is over.
TEST(NavigatorTest, APageHoldingBackNavigationStaysUntilItLetsGo)
{
    QWidget window;
    window.resize(800, 600);
    AppNavigator navigator(&window);
    navigator.resize(window.size());
    navigator.push(new AppPageRoute([] { return new QWidget; }), false);
    QPointer<QWidget> saving;
    navigator.push(new AppPageRoute([&saving] {
        saving = new QWidget;
        saving->setProperty(AppPageRoute::kHoldsBackNavigationProperty, true);
        return saving.data();
    }), false);
    ASSERT_TRUE(saving);

    navigator.handleBackRequest();
    EXPECT_EQ(navigator.routes().size(), 2);
    saving->setProperty(AppPageRoute::kHoldsBackNavigationProperty, false);
    navigator.handleBackRequest();
    EXPECT_EQ(navigator.routes().size(), 1);
}

namespace {

// A desktop without a store application: web pages open, "market:" addresses do not.
class DesktopLauncher : public plugins::UrlLauncherChannel {
public:
    bool canLaunch(const QUrl &url) const override
    {
        return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    }
    bool launch(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

} // namespace

TEST(ExternalUrlLauncherTest, FailuresAreFalseAndTheStoreFallsBackToTheWebPage)
{
    auto launcher = std::make_shared<DesktopLauncher>();
    engine::ChannelRegistry::instance().serve<plugins::UrlLauncherChannel>(
        QString::fromLatin1(plugins::channels::kUrlLauncher), launcher);

    EXPECT_FALSE(ExternalUrlLauncherService::open(QString()));
    EXPECT_FALSE(ExternalUrlLauncherService::open(QStringLiteral("nothing-handles://this")));
    EXPECT_TRUE(launcher->opened.isEmpty());

    EXPECT_TRUE(ExternalUrlLauncherService::openAppStoreListing());
    ASSERT_EQ(launcher->opened.size(), 1);
    EXPECT_EQ(launcher->opened.first().toString(), ExternalUrlLauncherService::storeWebListing());
    EXPECT_EQ(launcher->opened.first().path(), "/store/apps/details");

    engine::ChannelRegistry::instance().withdraw(QString::fromLatin1(plugins::channels::kUrlLauncher));
    // No plugin at all: still just false.
    EXPECT_FALSE(ExternalUrlLauncherService::open(QStringLiteral("https://example.org/")));
}
