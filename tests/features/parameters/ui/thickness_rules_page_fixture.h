/*
 * Prepares a firm with a founder, a manager and a clerk, and opens the thickness rules page for
 * one of them. The usual order is signInHere(), which also fills the local settings store from the
 * firm's settings, then openPage(), then the lookups for sheets, recipe cells and chips. The
 * waiting helpers return null when nothing turns up in time, and the lookups return null when
 * nothing matches, so results need a check before use. Teardown undoes the setup from the page
 * down to the store.
 */
#pragma once

#include "core/localization/label_translation.h"
#include "core/services/organization_settings_persistence_service.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/parameters/pages/parameters_thickness_rules_page.h"
#include "features/parameters/widgets/recipe_value_cell.h"
#include "features/parameters/widgets/thickness_chip.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/accounts_fixture.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>

#include <memory>
#include <tuple>

using namespace features::parameters;

namespace accounts {

// A firm on the real back end with its founder, a manager and a clerk; the thickness rules page
// opened from a plain first page in a window with a navigator, on this computer's settings store.
class ThicknessRulesPageTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        // Starts from a new settings instance, so nothing held by the previous test's store
        // reaches this one.
        AppSettings::resetInstanceForTesting();
        AppSettings::instance().setLocale(QStringLiteral("en"));
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        std::tie(firm, founder) = registerFirm(QStringLiteral("owner@firm.test"));
        manager = addStaff(firm, QStringLiteral("manager@firm.test"), {{QStringLiteral("isManager"), true}});
        clerk = addStaff(firm, QStringLiteral("clerk@firm.test"));
    }

    void TearDown() override
    {
        // The order matters: first the page, then the remote sync, then the accounts, then the
        // settings store. A sync still running could otherwise deliver an update to a store that
        // is being replaced.
        window.reset();
        AppRepositoryRegistry::organizationSettings().stopRemoteSync();
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        AccountsFixture::TearDown();
        AppSettings::resetInstanceForTesting();
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    }

    void signInHere(const QString &email)
    {
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        ASSERT_TRUE(controller().isSignedIn());
        // Loaded after the sign-in, as the firm's settings are read on behalf of the signed-in
        // user, and before a page is opened on them.
        succeed(AppRepositoryRegistry::organizationSettings().loadInto(AppSettings::instance(), true));
    }

    ParametersThicknessRulesPage *openPage(QSize size = QSize(900, 1400))
    {
        // Each call builds a new host and window; a page from an earlier call goes with its old
        // window, so pointers to it must be dropped.
        host = new QWidget;
        window = std::make_unique<NavigatorWindow>(host, size);
        DetachedTask::start(ParametersThicknessRulesPage::open(host));
        ParametersThicknessRulesPage *page = nullptr;
        testsupport::waitUntil([&] {
            page = window->find<ParametersThicknessRulesPage>();
            return page != nullptr;
        });
        return page;
    }

    template <class Sheet>
    Sheet *waitForSheet()
    {
        Sheet *sheet = nullptr;
        testsupport::waitUntil([&] {
            sheet = window->find<Sheet>();
            // Being found is not enough: a sheet can exist before it is shown, and clicks should
            // go to a visible one.
            return sheet != nullptr && sheet->isVisible();
        });
        return sheet;
    }

    QAbstractButton *waitForConfirmButton()
    {
        QAbstractButton *button = nullptr;
        testsupport::waitUntil([&] {
            // Searched under the top route alone, so a button with the same name on a page or
            // sheet below is not picked up. A route must be open when this is called.
            button = window->navigator->topRoute()->widget()->findChild<QAbstractButton *>(QStringLiteral("confirmButton"));
            return button != nullptr;
        });
        return button;
    }

    static RecipeValueCell *cell(ParametersThicknessRulesPage *page, const QString &slot)
    {
        // Inside the loop `cell` is the widget of the pair and hides the function of the same
        // name. The first pair with a matching key wins.
        for (const auto &[key, cell] : page->recipeCells()) {
            if (key == slot)
                return cell;
        }
        return nullptr;
    }

    // The keys come in the order of recipeCells(), so a test can compare the sequence as well as
    // the set.
    static QStringList shownSlots(ParametersThicknessRulesPage *page)
    {
        QStringList slotKeys;
        for (const auto &[key, cell] : page->recipeCells())
            slotKeys << key;
        return slotKeys;
    }

    static ThicknessChip *chip(const QList<ThicknessChip *> &chips, const QString &label)
    {
        // Matches the label exactly, in the language currently shown. The caller passes the list,
        // so the same lookup serves different groups of chips.
        for (ThicknessChip *chip : chips) {
            if (chip->label() == label)
                return chip;
        }
        return nullptr;
    }

    QString settingsPath() const
    {
        return QStringLiteral("companies/%1/modular_tank/root/organization_settings/global").arg(firm);
    }

    cloud::MapValue storedSettings()
    {
        // Gives the raw fields as stored, without passing them through the settings model. A firm
        // whose document does not exist yet yields an empty map, so tests can look up keys without
        // a separate check.
        const cloud::DocumentSnapshot snapshot = valueOf(store->doc(settingsPath()).get());
        return snapshot.exists() ? snapshot.data() : cloud::MapValue();
    }

    QString firm, founder, manager, clerk;
    QWidget *host = nullptr;
    // Owns the window and everything opened in it; `host` is a plain pointer and is valid only as
    // long as this window lives.
    std::unique_ptr<NavigatorWindow> window;
};

} // namespace accounts
