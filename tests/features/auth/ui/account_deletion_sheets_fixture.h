/*
 * Puts widget tests for account deletion on a known footing: English labels, a freshly reset
 * deletion service, and helpers that find and press widgets on the navigator's top route. Set-up
 * builds on the accounts fixture and tear-down undoes it in reverse, so the saved locale is back
 * before the base goes down. The helpers poll, because sheets open asynchronously.
 */
#pragma once

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/auth/services/account_deletion_service.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/accounts_fixture.h"

#include <QAbstractButton>

namespace accounts {

// The deletion sheets on a real back end, in English.
class AccountDeletionSheetsTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        previousLocale = AppSettings::instance().locale();
        AppSettings::instance().setLocale(QStringLiteral("en"));
        AccountDeletionService::resetForTesting();
    }

    void TearDown() override
    {
        AccountDeletionService::resetForTesting();
        AppSettings::instance().setLocale(previousLocale);
        AccountsFixture::TearDown();
    }

    QString previousLocale;

    static QWidget *top(NavigatorWindow &window) { return window.navigator->topRoute()->widget(); }
    static QString tr(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }

    // The top route is read anew on each poll, so a sheet that opens later is still found. After a
    // timeout the result may be null or a widget that is still hidden.
    template <class T>
    static T *waitFor(NavigatorWindow &window, const char *name)
    {
        T *found = nullptr;
        testsupport::waitUntil([&] {
            found = window.navigator->topRoute()->widget()->findChild<T *>(QString::fromLatin1(name));
            return found && found->isVisible();
        });
        return found;
    }

    static void clickButton(NavigatorWindow &window, const char *name)
    {
        auto *button = waitFor<QAbstractButton>(window, name);
        // A failed ASSERT here leaves only this helper; the calling test runs on.
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
};

} // namespace accounts
