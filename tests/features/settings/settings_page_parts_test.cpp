#include "common/selection/app_shortcut_link.h"
#include "features/settings/widgets/settings_delete_confirm_sheet.h"
#include "features/settings/widgets/settings_nav_action_link.h"
#include "features/settings/widgets/settings_nav_link.h"
#include "features/settings/widgets/settings_nav_links_group.h"
#include "features/settings/widgets/settings_unsaved_changes_guard.h"
#include "features/settings/widgets/exchange_rates_card_shell.h"
#include "features/settings/widgets/settings_exchange_rates_card.h"
#include "features/exchange_rates/controllers/exchange_rate_controller.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "tests/features/settings/settings_ui_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTask>
#include <QTest>

using namespace settings_tests;

namespace {

SettingsNavLinkEntry entry(const QString &key, SettingsNavLinkEntry::BadgeFactory badge = nullptr)
{
    return {key, [] { return new QWidget; }, AppIconData::duziva(0xE88F), std::move(badge)};
}

} // namespace

// A group without rows takes no place; a badge stands 8 pixels before the chevron.
TEST(SettingsNavLinksTest, EmptyGroupTakesNoSpaceAndABadgeSitsBeforeTheChevron)
{
    SettingsNavLinksGroup empty({});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.isHidden());
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));

    SettingsNavLinksGroup group({entry(QStringLiteral("about_title")), entry(QStringLiteral("settings_announcements"), [] {
                                     auto *badge = new QWidget;
                                     badge->setFixedSize(22, 16);
                                     return badge;
                                 })});
    group.resize(360, group.sizeHint().height());
    group.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(group.links().at(0)->badge(), nullptr);
    SettingsNavLink *link = group.link(QStringLiteral("settings_announcements"));
    ASSERT_NE(link->badge(), nullptr);
    const int chevronLeft = link->width() - SettingsNavLink::kInset - SettingsNavLink::kChevronSize;
    EXPECT_EQ(link->badge()->geometry().right() + 1 + SettingsNavLink::kBadgeGap, chevronLeft);
}

// A busy action row takes no presses and becomes pressable again when busy ends; a row without
// an action never is.
TEST(SettingsNavLinksTest, ABusyActionRowTakesNoPresses)
{
    int presses = 0;
    SettingsNavActionLink row(QStringLiteral("account_logout"), AppIconData::duziva(0xE9BA), [&] { ++presses; }, true);
    EXPECT_FALSE(row.acceptsPresses());
    QTest::mouseClick(row.link(), Qt::LeftButton);
    EXPECT_EQ(presses, 0);
    row.setBusy(false);
    EXPECT_TRUE(row.acceptsPresses());
    QTest::mouseClick(row.link(), Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    SettingsNavActionLink inert(QStringLiteral("account_logout"), AppIconData::duziva(0xE9BA), nullptr);
    EXPECT_FALSE(inert.acceptsPresses());
}

class SettingsGuardTest : public SettingsUiFixture {
protected:
    // A guarded page pushed over the host; its save only counts (a failed save keeps the page).
    SettingsUnsavedChangesGuard *pushGuarded()
    {
        showHost();
        guard = new SettingsUnsavedChangesGuard([this] { return changes; },
                                                [this]() -> QCoro::Task<void> {
                                                    ++saves;
                                                    co_return;
                                                },
                                                new QWidget);
        window->navigator->push(new AppPageRoute([this] { return guard.data(); }), false);
        QCoreApplication::processEvents();
        return guard;
    }

    QAbstractButton *sheetButton(const QString &name)
    {
        QAbstractButton *button = nullptr;
        testsupport::waitUntil([&] { return (button = window->find<QAbstractButton>(name)) != nullptr; });
        return button;
    }

    // A closed sheet stays in the tree while it slides out; the next one is found only after.
    void waitForSheetGone()
    {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return window->find<QWidget>(QStringLiteral("unsavedChangesSheet")) == nullptr; }));
    }

    bool pageShown() const { return guard && window->navigator->routes().size() >= 2; }

    bool changes = true;
    int saves = 0;
    QPointer<SettingsUnsavedChangesGuard> guard;
};

// Back with changes asks; cancel, a dismissal and a save all keep the page with its edits;
// leaving without saving closes it; without changes back just goes back.
TEST_F(SettingsGuardTest, BackWithChangesAsksFirst)
{
    pushGuarded();
    EXPECT_FALSE(AppNavigator::popRouteOf(guard));
    sheetButton(QStringLiteral("unsavedChangesCancel"))->click();
    waitForSheetGone();
    EXPECT_TRUE(pageShown());

    window->navigator->handleBackRequest();
    ASSERT_NE(sheetButton(QStringLiteral("unsavedChangesSave")), nullptr);
    window->navigator->handleBackRequest(); // dismisses the sheet, as a tap outside does
    waitForSheetGone();
    EXPECT_TRUE(pageShown());

    window->navigator->handleBackRequest();
    sheetButton(QStringLiteral("unsavedChangesSave"))->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return saves == 1; }));
    waitForSheetGone();
    EXPECT_TRUE(pageShown()) << "the guard never pops after a save; the page decides";

    window->navigator->handleBackRequest();
    sheetButton(QStringLiteral("unsavedChangesDiscard"))->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !pageShown(); }));
    EXPECT_EQ(saves, 1);

    changes = false;
    pushGuarded();
    EXPECT_TRUE(AppNavigator::popRouteOf(guard));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->find<QWidget>(QStringLiteral("unsavedChangesSheet")), nullptr);
}

// The keyboard alone: Escape on a settings page with an edit asks (wherever the focus is, even
// nowhere after a route changed), Escape dismisses the question, Enter in it saves; without
// edits Escape just leaves the page.
TEST_F(SettingsGuardTest, EscapeGoesThroughTheGuardAndEnterSaves)
{
    pushGuarded();
    QWidget *top = window->navigator->window();
    QApplication::setActiveWindow(top);
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QTest::keyClick(top, Qt::Key_Escape);
    ASSERT_NE(sheetButton(QStringLiteral("unsavedChangesSave")), nullptr);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : top, Qt::Key_Escape);
    waitForSheetGone();
    EXPECT_TRUE(pageShown());

    QTest::keyClick(top, Qt::Key_Escape);
    ASSERT_NE(sheetButton(QStringLiteral("unsavedChangesSave")), nullptr);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : top, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return saves == 1; }));
    waitForSheetGone();

    changes = false;
    QTest::keyClick(top, Qt::Key_Escape);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !pageShown(); }));
}

// The delete confirmation dismissed without an answer reads as "no".
TEST_F(SettingsGuardTest, ADismissedDeleteConfirmationIsNo)
{
    showHost();
    std::optional<bool> answer;
    DetachedTask::start([](QWidget *host, std::optional<bool> *out) -> QCoro::Task<void> {
        *out = co_await showSettingsDeleteConfirmSheet(host, QStringLiteral("payment_type_delete_confirm"),
                                                       QStringLiteral("delete_payment_type"),
                                                       QStringLiteral("payment_type_delete_title"));
    }(host, &answer));
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->navigator->routes().size() == 2; }));
    window->navigator->handleBackRequest();
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
}

class SettingsExchangeRatesCardTest : public SettingsUiFixture {
protected:
    void TearDown() override
    {
        exchange_rates::ExchangeRateController::resetForTesting();
        SettingsUiFixture::TearDown();
    }
};

TEST_F(SettingsExchangeRatesCardTest, RatesFollowTheLanguagesNumberFormat)
{
    EXPECT_EQ(SettingsExchangeRatesCard::formatRate(QStringLiteral("tr"), 46), QStringLiteral("46,00 ₺"));
    EXPECT_EQ(SettingsExchangeRatesCard::formatRate(QStringLiteral("de"), 46), QStringLiteral("46,00 ₺"));
    EXPECT_EQ(SettingsExchangeRatesCard::formatRate(QStringLiteral("en"), 46), QStringLiteral("46.00 ₺"));
    EXPECT_EQ(SettingsExchangeRatesCard::formatRate(QStringLiteral("en"), 1234.5), QStringLiteral("1,234.50 ₺"));
}

// Before any fetch: "-" for the time and no source under the fields. A refresh while offline
// ends in the failure alert and leaves the rates as they were.
TEST_F(SettingsExchangeRatesCardTest, AnOfflineRefreshReportsTheFailure)
{
    AppSettings::instance().setLocale(QStringLiteral("en"));
    auto *card = new SettingsExchangeRatesCard;
    window = std::make_unique<NavigatorWindow>(card, QSize(700, 500));
    ASSERT_NE(card->shell()->captionLabel(), nullptr);
    EXPECT_EQ(card->shell()->captionLabel()->text(), QStringLiteral("Last updated: -"));
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("exchangeRateSource")), nullptr);
    const double usd = AppSettings::instance().usdRate();

    network->unplug();
    QCoro::waitFor(card->refresh());
    EXPECT_TRUE(testsupport::waitUntil([] {
        return currentToastText() == LabelTranslation::translate(QStringLiteral("exchange_rates_fetch_failed"));
    }));
    EXPECT_DOUBLE_EQ(AppSettings::instance().usdRate(), usd);
    EXPECT_NE(card->findChild<QWidget *>(QStringLiteral("USD-") + SettingsExchangeRatesCard::formatRate(QStringLiteral("en"), usd)),
              nullptr);
}
