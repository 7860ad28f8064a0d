/*
 * Sets up the signed-out part of the application for tests: a shown navigator with the sign-in
 * route at its root, and session hooks that switch its routes on sign-in and sign-out. Tests push
 * further routes, wait for a page with waitForTop and read verification codes from the outbox
 * folder. SetUp and TearDown nest inside those of AccountsFixture, so the navigator lives only
 * while the back end does.
 */
#pragma once

#include "core/localization/label_translation.h"
#include "features/auth/pages/auth_routes.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/account_mail.h"
#include "tests/features/auth/accounts_fixture.h"
#include "tests/features/auth/ui/shell_as_home.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"

#include <QApplication>
#include <QTest>

#include <memory>

using namespace features;
using namespace features::auth;

// The signed-out screens on a whole installation: a window with the application's navigator,
// the sign-in route at its root, and what a test needs to read the verification e-mail.
class SignUpFlowFixture : public accounts::AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        AuthSessionHooks hooks = recordingHooks();
        hooks.showSignIn = [](AppNavigator *navigator) { navigator->pushAndRemoveAll(makeLoginRoute()); };
        // withShellAsHome replaces showHome alone; the recording hooks and the showSignIn above
        // stay. The hooks get the navigator as an argument, so they can be set before it exists.
        controller().setHooks(withShellAsHome(hooks));

        navigator = std::make_unique<AppNavigator>();
        navigator->resize(1000, 700);
        NavigationService::setNavigator(navigator.get());
        navigator->push(makeLoginRoute(), false);
        navigator->show();
        // Keyboard focus needs an active window; without it the tests' focus checks could not
        // hold.
        QApplication::setActiveWindow(navigator.get());
        (void)QTest::qWaitForWindowExposed(navigator.get());
    }

    void TearDown() override
    {
        // The service holds a plain pointer, so it is cleared before the navigator is destroyed.
        NavigationService::setNavigator(nullptr);
        navigator.reset();
        // Objects waiting on deleteLater are destroyed now, while the services of the base fixture
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AccountsFixture::TearDown();
    }

    // Null when there is no route or when the top widget is of another class.
    template <class Page>
    Page *top() const
    {
        AppRoute *route = navigator->topRoute();
        return route ? qobject_cast<Page *>(route->widget()) : nullptr;
    }

    // Lets the navigator settle on `Page` as its top route; null when it does not.
    template <class Page>
    Page *waitForTop() const
    {
        testsupport::waitUntil([this] { return top<Page>() != nullptr; });
        return top<Page>();
    }

    static QString toastText() { return currentToastText(); }

    static QString text(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }

    QStringList verificationCodes() const { return accounts::verificationCodesIn(settings.outboxDir); }
    // Applied through the installation's settings and not through the application's controller,
    // like a link opened in a browser elsewhere.
    void applyVerificationCode(const QString &code) { accounts::applyActionCodeFromOutside(settings, code); }

    std::unique_ptr<AppNavigator> navigator;
};
