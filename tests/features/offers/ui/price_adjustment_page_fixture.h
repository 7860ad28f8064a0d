/*
 * Shared base for tests of the price adjustment page: it replaces the stores and the configurator,
 * opens the page in a window and offers short ways to its fields, state and confirm button. A test
 * calls show first, since the lookups start from the page it creates. The role is set before the
 * page is built, and the window is destroyed before the instances it works with are reset.
 */
#pragma once

#include "common/widgets/app_primary_button_expanded.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/price_adjustment_page.h"
#include "features/offers/pages/price_adjustment/widgets/pa_amount_field.h"
#include "tests/common/widget_test_support.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace features;
using namespace features::offers;
using features::calculator::TankConfiguratorController;

// A whole amount as the user would type it in English.
inline QString typed(double value)
{
    // 1234.6 is typed as a whole 1235. Rounding moves an amount by half a unit at most, so tests
    // that aim above or below a limit keep a much wider distance from it.
    return LocaleNumberHelper::format(QStringLiteral("en"), std::round(value), 0);
}

// The price adjustment page of a new offer on a real navigator, with a fresh settings store
// (preferences in a temporary folder) and configurator, in English and the light theme. Without
// a signed-in firm the device's manager flag decides who is a manager.
class PriceAdjustmentPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Remembered before the locale below can change it, so that TearDown can put it back.
        previousLanguage_ = LabelTranslation::currentLanguage();
        LocalPreferences::resetInstanceForTesting(dir_.path());
        AppSettings::resetInstanceForTesting();
        TankConfiguratorController::resetInstanceForTesting();
        AppShellController::resetForTesting();
        // Set after the reset, which would otherwise replace the instance holding the locale.
        AppSettings::instance().setLocale(QStringLiteral("en"));
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
    }
    void TearDown() override
    {
        window_.reset();
        // Lets work queued by the closing page run while the configurator and settings it belongs
        // to are still the same instances.
        QCoreApplication::processEvents();
        TankConfiguratorController::resetInstanceForTesting();
        AppSettings::resetInstanceForTesting();
        LocalPreferences::resetInstanceForTesting();
        AppShellController::resetForTesting();
        LabelTranslation::setCurrentLanguage(previousLanguage_);
    }

    static TankConfiguratorController &configurator() { return TankConfiguratorController::instance(); }

    PriceAdjustmentPage *show(bool manager, QSize size = QSize(1100, 900))
    {
        // The role is stored before the page exists, so the page starts with it.
        AppSettings::instance().setIsManager(manager);
        page_ = new PriceAdjustmentPage;
        window_ = std::make_unique<NavigatorWindow>(page_, size);
        // The layout is not there as soon as the page is constructed. Lookups before this point
        // could find nothing.
        EXPECT_TRUE(testsupport::waitUntil([&] { return page_->layoutWidget() != nullptr; }));
        return page_;
    }

    // Returns the first match visible within the page, otherwise the first hidden one, otherwise
    // null. Hidden matches are returned on purpose: tests look up a card or notice to check that
    // it is not shown.
    template <class T>
    T *find(const QString &name = QString()) const
    {
        QList<T *> all = page_->findChildren<T *>(name);
        // An arrangement being replaced is still there until the event loop deletes it.
        for (T *widget : all) {
            if (widget->isVisibleTo(page_))
                return widget;
        }
        return all.isEmpty() ? nullptr : all.first();
    }

    PriceAdjustmentState &state() const { return *page_->state(); }
    // The named field must exist on the page; field() is the one to use where null is a possible
    // answer.
    QLineEdit *editor(const char *field) const { return find<PaAmountField>(QString::fromLatin1(field))->editor(); }
    PaAmountField *field(const char *name) const { return find<PaAmountField>(QString::fromLatin1(name)); }
    AppPrimaryButtonExpanded *confirmButton() const
    {
        return find<AppPrimaryButtonExpanded>(QStringLiteral("price_adjustment_confirm_button"));
    }

    // Nothing is cleared beforehand: the keys go in at the cursor, so a field that already has
    // text keeps it. The tests type into fields that are empty at that moment.
    static void type(QLineEdit *editor, const QString &text)
    {
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

    QTemporaryDir dir_;
    QString previousLanguage_;
    PriceAdjustmentPage *page_ = nullptr;
    std::unique_ptr<NavigatorWindow> window_;
};
