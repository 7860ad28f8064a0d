#pragma once

#include "cloud/auth/account_mailer.h"
#include "cloud/auth/auth_store.h"
#include "cloud/auth/firebase_auth.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_host.h"
#include "core/localization/label_translation.h"
#include "core/navigation/app_navigator.h"
#include "core/navigation/navigation_service.h"
#include "features/auth/pages/auth_routes.h"
#include "tests/features/auth/accounts_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>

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
        controller().setHooks(hooks);

        navigator = std::make_unique<AppNavigator>();
        navigator->resize(1000, 700);
        NavigationService::setNavigator(navigator.get());
        navigator->push(makeLoginRoute(), false);
        navigator->show();
        QApplication::setActiveWindow(navigator.get());
        (void)QTest::qWaitForWindowExposed(navigator.get());
    }

    void TearDown() override
    {
        NavigationService::setNavigator(nullptr);
        navigator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AccountsFixture::TearDown();
    }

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

    static QString toastText()
    {
        AppSnackBarHost *toast = AppSnackBar::current();
        return toast ? toast->message() : QString();
    }

    static QString text(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }

    // The one-time codes of the verification e-mails in the outbox, oldest first.
    QStringList verificationCodes() const
    {
        QStringList codes;
        const QDir outbox(settings.outboxDir);
        static const QRegularExpression link(QStringLiteral("mode=verifyEmail&oobCode=([A-Za-z0-9_-]+)"));
        for (const QString &name : outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
            QFile file(outbox.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const auto match = link.match(QString::fromUtf8(file.readAll()));
            if (match.hasMatch())
                codes << match.captured(1);
        }
        return codes;
    }

    // Opens the link of an e-mail the way the account-link command does, from outside the app.
    void applyVerificationCode(const QString &code)
    {
        cloud::FirebaseAuth outside(cloud::AuthStore::open(settings.databasePath),
                                    std::make_shared<cloud::AccountMailer>(settings));
        accounts::succeed(outside.applyActionCode(code));
    }

    std::unique_ptr<AppNavigator> navigator;
};
