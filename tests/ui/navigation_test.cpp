/*
 * Tests the navigator's stack, focus and back handling, and the opening of external addresses.
 * Routes are pushed with builders that hand their widgets out through captured variables, so a
 * test can act on the page afterwards. Most pushes turn animation off, which lets the stack be
 * checked straight away; focus changes that may come later are awaited. The launcher test puts a
 * fake channel into the shared registry and withdraws it at the end.
 */
#include "core/services/external_url_launcher_service.h"
#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/url_launcher_channel.h"
#include "tests/support/test_support.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/app_popup_route.h"
#include "ui/navigation/app_root_navigator.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/utils/app_keyboard.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

using namespace ui;

TEST(NavigatorTest, LeavingAPageDropsFocusAndBringsTheChromeBack)
{
    // The shell controller is a singleton, so chrome state left by another test is cleared first
    // and again at the end.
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
    // QApplication::focusWidget() reports a widget only in the active window, so without this the
    // waits for focus could not succeed.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == field; }));
    // Hidden on purpose, so that the visible chrome after the pop can only come from leaving the
    // page.
    AppShellController::instance().hideChrome();

    ASSERT_TRUE(navigator->maybePop());
    EXPECT_TRUE(AppShellController::instance().chromeVisible());
    // The chrome has to come back at once, without sliding in.
    EXPECT_FALSE(AppShellController::instance().animate());
    // The page's field lets go; the page beneath takes the focus, so the keyboard still reaches
    // the window (Escape, Tab, Enter).
    QWidget *below = navigator->topRoute()->widget();
    EXPECT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == below; }));
    // Two pages were pushed and one popped, and the last page cannot be popped.
    EXPECT_FALSE(navigator->canPop());
    AppShellController::resetForTesting();
}

// The desktop's conventions on the navigator: a route opens with its first field focused, Enter
// in a field presses the route's default button, Tab stays inside a popup, Escape closes the popup
// wherever the focus is (also nowhere), and the focus goes back to where it was on the page.
TEST(NavigatorTest, TheKeyboardDrivesRoutesAsOnADesktop)
{
    QWidget window;
    window.resize(800, 600);
    AppNavigator *navigator = createRootNavigator(&window);
    navigator->resize(window.size());
    QLineEdit *name = nullptr;
    QPushButton *open = nullptr;
    navigator->push(new AppPageRoute([&] {
                        auto *page = new QWidget;
                        auto *column = new QVBoxLayout(page);
                        column->addWidget(new QLabel(QStringLiteral("Form")));
                        name = new QLineEdit;
                        column->addWidget(name);
                        open = new QPushButton(QStringLiteral("Open"));
                        column->addWidget(open);
                        return page;
                    }),
                    false);
    window.show();
    QApplication::setActiveWindow(&window);
    // Nothing in the test focuses the field; opening the route has to do that.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == name; }));

    // Moves the focus off the page's first field. Otherwise the last check could not tell a
    // restored focus from the rule that focuses the first field.
    open->setFocus(Qt::TabFocusReason);
    int saved = 0;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
    QPushButton *save = nullptr;
    // The smallest popup that works: it takes its content from a function, as the page routes do,
    // so the test can keep pointers to the fields.
    struct Popup : AppPopupRoute {
        std::function<QWidget *()> build;
        Popup(std::function<QWidget *()> b) : AppPopupRoute(Qt::transparent, true, 0, 0), build(std::move(b)) {}
        QWidget *buildContent(QWidget *layer) override
        {
            QWidget *content = build();
            // The content is built without a parent; handing it to the layer makes it part of the
            // window and settles who deletes it.
            content->setParent(layer);
            return content;
        }
        // Half the area in both directions, from the top left corner: 800 by 600 gives 400 by 300.
        void layoutContent(const QSize &area, qreal) override { content()->setGeometry(QRect(QPoint(), area / 2)); }
    };
    QFuture<QVariant> closed = navigator->push(new Popup([&] {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        first = new QLineEdit;
        second = new QLineEdit;
        save = new QPushButton(QStringLiteral("Save"));
        // Marks Save as the button that Enter in a field presses; the fields themselves have no
        // connection to it.
        AppKeyboard::setDefaultButton(save);
        QObject::connect(save, &QPushButton::clicked, [&] { ++saved; });
        column->addWidget(first);
        column->addWidget(second);
        column->addWidget(save);
        return body;
    }), false);
    // Checked without waiting, so both the building and the focusing must happen inside push().
    EXPECT_EQ(QApplication::focusWidget(), first);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(saved, 1) << "Enter in a field presses the default button";
    // Walks the whole ring: first, second, save and back to first. The page's own widgets beneath
    // must not appear in it.
    QTest::keyClick(first, Qt::Key_Tab);
    QTest::keyClick(second, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), save);
    QTest::keyClick(save, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), first) << "Tab goes round the popup";

    // With no focus inside the popup, Escape goes to the window itself and must still find the top
    // route.
    first->clearFocus();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(closed.isFinished());
    EXPECT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == open; }))
        << "the focus is back on the button that was focused before";
}

TEST(NavigatorTest, PushAndRemoveAllLeavesNothingToGoBackTo)
{
    QWidget window;
    window.resize(800, 600);
    AppNavigator navigator(&window);
    navigator.resize(window.size());
    // The future belongs to the bottom page and shows whether a route removed from under others
    // still finishes.
    auto first = navigator.push(new AppPageRoute([] { return new QWidget; }), false);
    navigator.push(new AppPageRoute([] { return new QWidget; }), false);
    QPointer<AppRoute> below = navigator.routes().first();

    navigator.pushAndRemoveAll(new AppPageRoute([] { return new QWidget; }));

    EXPECT_EQ(navigator.routes().size(), 1);
    EXPECT_FALSE(navigator.canPop());
    // Whoever waits for a removed page is released too, instead of waiting forever.
    EXPECT_TRUE(first.isFinished());
    // deleteLater() takes effect only when its event is delivered, and no event loop runs here, so
    // the deletions are delivered by hand before the pointer is checked.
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
    // Filled by the builder, so this also proves that the page exists as soon as push() returns.
    ASSERT_TRUE(saving);

    navigator.handleBackRequest();
    EXPECT_EQ(navigator.routes().size(), 2);
    // The property is looked at when a back request arrives, so changing it on the live page is
    // enough for the next request to pop it.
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
        // Records the launched addresses, so a test can tell a refused address from one that was
        // opened.
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

} // namespace

TEST(ExternalUrlLauncherTest, FailuresAreFalseAndTheStoreFallsBackToTheWebPage)
{
    auto launcher = std::make_shared<DesktopLauncher>();
    // The registry and the test share the launcher, so its list stays readable here while the
    // service uses it.
    engine::ChannelRegistry::instance().serve<plugins::UrlLauncherChannel>(
        QString::fromLatin1(plugins::channels::kUrlLauncher), launcher);

    EXPECT_FALSE(ExternalUrlLauncherService::open(QString()));
    EXPECT_FALSE(ExternalUrlLauncherService::open(QStringLiteral("nothing-handles://this")));
    // Both addresses must be turned down before launch(), which would have accepted and recorded
    // them.
    EXPECT_TRUE(launcher->opened.isEmpty());

    EXPECT_TRUE(ExternalUrlLauncherService::openAppStoreListing());
    // Exactly one launch: the store address is not tried with launch() once canLaunch() has said
    // no, and the web page is opened once.
    ASSERT_EQ(launcher->opened.size(), 1);
    EXPECT_EQ(launcher->opened.first().toString(), ExternalUrlLauncherService::storeWebListing());
    EXPECT_EQ(launcher->opened.first().path(), "/store/apps/details");

    // The address checked next is https, which DesktopLauncher would have opened, so false can
    // only come from the withdrawn channel.
    engine::ChannelRegistry::instance().withdraw(QString::fromLatin1(plugins::channels::kUrlLauncher));
    // No plugin at all: still just false.
    EXPECT_FALSE(ExternalUrlLauncherService::open(QStringLiteral("https://example.org/")));
}
