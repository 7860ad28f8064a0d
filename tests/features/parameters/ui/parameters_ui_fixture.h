/*
 * Gives the parameters page tests a firm with three accounts, clean local settings and helpers for
 * opening, finding and reading pages. A test signs in first, then opens a page through openPage(),
 * which creates the window when needed, and uses waitFor() and waitGone() for what appears and
 * disappears afterwards. The stored-side helpers go straight to the firm's documents, so a test
 * can compare the screen with what was really saved.
 */
#pragma once

#include "core/localization/label_translation.h"
#include "core/models/organization_settings.h"
#include "core/models/organization_settings_firestore.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/parameters/pages/parameters_page.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/accounts_fixture.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>

using namespace features::parameters;

namespace parameters_tests {

using namespace accounts;

// A firm on the real back end with its founder, a manager and a clerk; the pricing pages shown in
// a window with a navigator, in English.
class ParametersUiFixture : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        // The settings store is a singleton; a new instance keeps the previous test's values out,
        // and the locale is set on that new instance.
        AppSettings::resetInstanceForTesting();
        AppSettings::instance().setLocale(QStringLiteral("en"));
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        std::tie(firm, owner) = registerFirm(QStringLiteral("owner@firm.test"));
        manager = addStaff(firm, QStringLiteral("manager@firm.test"), {{QStringLiteral("isManager"), true}});
        clerk = addStaff(firm, QStringLiteral("clerk@firm.test"));
    }

    void TearDown() override
    {
        // Pages go before the theme, the accounts and the settings they use. The theme and
        // language are process-wide, so they are set back for the tests that follow.
        window.reset();
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        AccountsFixture::TearDown();
        AppSettings::resetInstanceForTesting();
    }

    void signIn(const QString &email)
    {
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        // A failed ASSERT leaves just this helper, not the test that called it, and it requires a
        // function returning void.
        ASSERT_TRUE(controller().isSignedIn());
    }

    QWidget *showHost(QSize size = QSize(900, 1200))
    {
        // The window is built around the host, which the pages take as their starting point. After
        // window.reset() the pointer is stale, so showHost() has to come before the next
        // openPage().
        host = new QWidget;
        window = std::make_unique<NavigatorWindow>(host, size);
        return host;
    }

    // Opens a page the way its link does and waits until it is shown.
    template <class Page>
    Page *openPage()
    {
        // Later calls reuse the window, so a test can choose its size by calling showHost() itself
        // first.
        if (!host)
            showHost();
        DetachedTask::start(Page::open(host));
        Page *page = nullptr;
        testsupport::waitUntil([&] {
            page = window->find<Page>();
            return page != nullptr;
        });
        // Null if the page did not appear in time, for instance because opening was refused;
        // callers assert on it.
        return page;
    }

    template <class T>
    T *waitFor(const QString &name = QString())
    {
        T *found = nullptr;
        testsupport::waitUntil([&] {
            found = window->find<T>(name);
            return found != nullptr;
        });
        return found;
    }

    template <class T>
    bool waitGone()
    {
        return testsupport::waitUntil([&] { return window->find<T>() == nullptr; });
    }

    QString settingsPath() const
    {
        return QStringLiteral("companies/%1/modular_tank/root/organization_settings/global").arg(firm);
    }
    OrganizationSettings storedSettings()
    {
        // Reads the document anew on each call, independent of what AppSettings holds on this
        // computer.
        return OrganizationSettingsFirestore::fromFirestore(valueOf(store->doc(settingsPath()).get()).data());
    }
    void setManager(const QString &uid, bool value)
    {
        // Merging changes this one field and keeps the rest of the user's document. It plays the
        // part of the back end changing rights while a page is open.
        succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firm, uid))
                    .set({{QStringLiteral("isManager"), value}}, cloud::SetOptions::merge()));
    }

    // The texts of the labels with `name` under `root`, in their order on screen.
    static QStringList labelTexts(QWidget *root, const QString &name)
    {
        QList<QLabel *> labels = root->findChildren<QLabel *>(name);
        // findChildren() follows the object tree, which need not match the screen after rows have
        // moved. Mapping to `root` makes heights comparable between labels with different parents.
        std::sort(labels.begin(), labels.end(), [root](QLabel *a, QLabel *b) {
            return a->mapTo(root, QPoint()).y() < b->mapTo(root, QPoint()).y();
        });
        QStringList texts;
        for (QLabel *label : labels)
            texts << label->text();
        return texts;
    }

    QString firm, owner, manager, clerk;
    QWidget *host = nullptr;
    std::unique_ptr<NavigatorWindow> window;
};

} // namespace parameters_tests
