// The orders tab driven on a real navigator: its toolbar, its body's states, the cards' badges,
// the status sheet and the card's tap.
#include "common/inputs/app_enum_picker_option_item.h"
#include "common/widgets/app_vyrel_count_badge.h"
#include "common/widgets/app_vyrel_tinted_badge.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "features/orders/list/pages/orders_placeholder_page.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/list/widgets/orders_vyrel_search_field.h"
#include "features/orders/list/order_list_badge_styles.h"
#include "features/orders/list/widgets/order_list_work_order_badge.h"
#include "features/orders/list/widgets/orders_assembly_plan_toolbar_link.h"
#include "features/orders/list/widgets/orders_vyrel_status_filter.h"
#include "features/orders/list/widgets/orders_vyrel_status_filter_sheet.h"
#include "tests/features/orders/ui/orders_ui_fixture.h"
#include "ui/theme/app_contrast.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testsupport::waitUntil;
using F = OrderListStatusFilter;

QStringList idsOf(const QList<OrderVyrelListCard *> &cards)
{
    QStringList ids;
    for (const OrderVyrelListCard *card : cards)
        ids << (card ? card->order().id : QStringLiteral("<none>"));
    return ids;
}

// The cases pin an order of precedence: cancelled wins over hold, and hold wins over production
// progress. Below those, the number of finished stages decides. Of four stages, none done reads as
// approved, one as in production and four as completed. The second half checks the colours of
// those kinds in both themes.
TEST(OrderListStatusBadgeStyleTest, EachKindHasItsOwnColoursAndTheKindFollowsTheOrder)
{
    const QStringList stages{QStringLiteral("Cut"), QStringLiteral("Weld"), QStringLiteral("Test"), QStringLiteral("Ship")};
    // Completes the first `done` stages in the order of the snapshot. `done` must stay within 0 to
    // 4, because stages.at() has no entry past the last stage.
    auto approvedWith = [&](int done) {
        Order o = orderfixtures::plainOrder();
        o.status = OrderStatus::approved;
        o.productionStageSnapshot = stages;
        for (int i = 0; i < done; ++i)
            o.completedProductionStages.append(orderfixtures::entry(stages.at(i)));
        return o;
    };
    // Two flags that compete are set on one order, so the expected kind shows which of them wins.
    // The same is done below with a held order that also has a finished stage.
    Order cancelledHeld = orderfixtures::plainOrder();
    cancelledHeld.status = OrderStatus::cancelled;
    cancelledHeld.isOnHold = true;
    Order approvedHeld = approvedWith(1);
    approvedHeld.isOnHold = true;
    const struct {
        const char *name;
        Order order;
        OrderListBadgeKind kind;
    } cases[] = {
        {"cancelled and held", cancelledHeld, OrderListBadgeKind::cancelled},
        {"approved and held", approvedHeld, OrderListBadgeKind::onHold},
        {"pending", orderfixtures::plainOrder(), OrderListBadgeKind::pendingApproval},
        {"first of four done", approvedWith(1), OrderListBadgeKind::inProduction},
        {"none done", approvedWith(0), OrderListBadgeKind::approved},
        {"all done", approvedWith(4), OrderListBadgeKind::completed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OrderListStatusBadgeStyle::kind(c.order), c.kind);
    }

    const QList<OrderListBadgeKind> kinds{OrderListBadgeKind::pendingApproval, OrderListBadgeKind::approved,
                                          OrderListBadgeKind::inProduction,    OrderListBadgeKind::completed,
                                          OrderListBadgeKind::cancelled,       OrderListBadgeKind::onHold};
    for (bool dark : {false, true}) {
        // The set starts empty for each theme, so the six kinds must differ within a theme while a
        // colour may recur between the two. rgba() includes the alpha, so two tints of the same
        // hue count as different when their opacity differs.
        QSet<QRgb> backgrounds;
        for (OrderListBadgeKind kind : kinds) {
            const AppTintedBadgeColors colors = OrderListStatusBadgeStyle::colorsForKind(dark, kind);
            backgrounds.insert(colors.background.rgba());
            // White ink on dark cards; on light ones the hue itself, opaque, deep enough to read
            // on its tint over the card.
            if (dark) {
                EXPECT_EQ(colors.text, QColor(Qt::white));
            } else {
                // rgb() drops the tint's transparency and leaves its plain hue. Hues run from 0 to
                // 1, so 0.02 allows about 7 degrees of drift between ink and background.
                EXPECT_NEAR(colors.text.hslHueF(), QColor(colors.background.rgb()).hslHueF(), 0.02);
                // The light tint is translucent, so its own colour is not what the reader sees. It
                // is laid over the card colour first, and the contrast is measured against that
                // result.
                const QColor ground = AppContrast::over(colors.background, KorvalineVyrelTheme::resolve(false).colors.card);
                EXPECT_GE(AppContrast::ratio(colors.text, ground), AppContrast::kMinimumTextRatio);
            }
        }
        EXPECT_EQ(backgrounds.size(), kinds.size());
    }
    // The tolerance leaves room for alpha rounded to eight bits: 0.28 becomes 71/255, about 0.278,
    // and 0.12 becomes 31/255, about 0.122. Both stay within 0.005.
    EXPECT_NEAR(OrderListStatusBadgeStyle::colorsForKind(true, OrderListBadgeKind::pendingApproval).background.alphaF(), 0.28, 0.005);
    EXPECT_NEAR(OrderListStatusBadgeStyle::colorsForKind(false, OrderListBadgeKind::cancelled).background.alphaF(), 0.12, 0.005);
    EXPECT_EQ(OrderListWorkOrderBadgeStyle::colors(true).background, QColor(0x08, 0x58, 0xE6));
    EXPECT_EQ(OrderListWorkOrderBadgeStyle::colors(false).background, QColor(0x2E, 0x45, 0x68));
}

class OrdersPageTest : public OrdersUiFixture {};

// The body's state and the count are read straight after each controller call, so the page has to
// follow the controller synchronously. Only the cards are waited for, since the list places its
// rows in a sync of its own.
TEST_F(OrdersPageTest, TheCountShowsTheFilteredOrdersAndIsAbsentWhileLoadingOrWithoutOrders)
{
    auth::CurrentUser::setForTesting(manager());
    OrdersPage *page = showPage();
    // No orders have been handed over yet. This is the empty state, which is distinct from the
    // no-results state that a search produces further down.
    EXPECT_EQ(page->body()->shown(), OrdersVyrelListBody::Shown::empty);
    EXPECT_FALSE(page->countBadge()->isVisible());

    controller().setOrdersForTesting(everyBadge());
    EXPECT_TRUE(page->countBadge()->isVisible());
    // The page exposes the badge under a more general type, and the static_cast is unchecked. It
    // holds only as long as the page really builds an AppVyrelCountBadge here.
    EXPECT_EQ(static_cast<AppVyrelCountBadge *>(page->countBadge())->count(), 6);
    waitForCards(6);

    // Loading shows the skeleton even with the last orders still held.
    controller().setLoadingForTesting(true);
    // The six orders are still in the controller at this point, so the loading flag has to outrank
    // them both for the body and for the count.
    EXPECT_EQ(page->body()->shown(), OrdersVyrelListBody::Shown::skeleton);
    EXPECT_FALSE(page->countBadge()->isVisible());
    controller().setLoadingForTesting(false);

    // A search that finds nothing shows the no-results texts; clearing it the list again.
    controller().setSearchQuery(QStringLiteral("kaya"));
    // Of the six customers only "Kaya Tarım" contains the query, so the count drops from 6 to 1.
    // It also shows that the badge counts the orders left after filtering and that the search
    // ignores case.
    EXPECT_EQ(static_cast<AppVyrelCountBadge *>(page->countBadge())->count(), 1);
    controller().setSearchQuery(QStringLiteral("no such customer"));
    EXPECT_EQ(page->body()->shown(), OrdersVyrelListBody::Shown::noResults);
    // The count stays when a search matches nothing, because orders are still held. It is hidden
    // for a list without orders, not for a filtered result of zero.
    EXPECT_TRUE(page->countBadge()->isVisible());
    ASSERT_TRUE(window_->find<QWidget>(QStringLiteral("ordersNoResults")));
    controller().clearSearchQuery();
    EXPECT_EQ(page->body()->shown(), OrdersVyrelListBody::Shown::list);

    // Typed into the field, the search reaches the controller.
    auto *field = page->searchField()->findChild<QLineEdit *>();
    // keyClicks sends one key event per character, and the query is compared right afterwards. A
    // delay between typing and the controller would make the next check fail.
    QTest::keyClicks(field, QStringLiteral("istanbul"));
    EXPECT_EQ(controller().searchQuery(), QStringLiteral("istanbul"));

    // Its hint follows the language chosen after the page was built.
    const QString before = AppSettings::instance().locale();
    // Two languages are tried so that at least one of them is a real change, whichever locale was
    // active before. With "de" active, for example, the first pass changes nothing and the second
    // one does.
    for (const char *language : {"de", "en"}) {
        AppSettings::instance().setLocale(QString::fromLatin1(language));
        EXPECT_EQ(field->placeholderText(), LabelTranslation::translate(QStringLiteral("orders_search_hint"), QString::fromLatin1(language)))
            << language;
    }
    // AppSettings is shared by the whole process and the fixture's TearDown does not reset it, so
    // the locale has to be put back here.
    AppSettings::instance().setLocale(before);
}

// Until the firm's users arrive a card's creator line keeps its place blank: "-" is for a creator
// that is really unknown, not for one whose name is still on its way.
TEST_F(OrdersPageTest, TheCreatorLineIsBlankUntilTheUsersArrive)
{
    // The cards are built directly from options, without a page or a controller, so the pending
    // flag is the only difference between the two.
    OrderVyrelListCard::Options options;
    options.order = everyBadge().first();
    options.languageCode = QStringLiteral("en");
    options.showCreator = true;
    options.creatorPending = true;
    OrderVyrelListCard waiting(options);
    EXPECT_TRUE(waiting.creatorLabel()->text().trimmed().isEmpty()) << waiting.creatorLabel()->text().toStdString();
    options.creatorPending = false;
    OrderVyrelListCard unknown(options);
    EXPECT_EQ(unknown.creatorLabel()->text(), QStringLiteral("-"));
    // Equal heights mean that a row does not jump when the creator's name replaces the blank line.
    EXPECT_EQ(waiting.sizeHint().height(), unknown.sizeHint().height());

    controller().prepareForReload();
    EXPECT_FALSE(controller().usersLoaded());
    // The order list is empty on purpose: it is the user list that marks the users as loaded,
    // after prepareForReload has cleared that mark.
    controller().setOrdersForTesting({}, {manager()});
    EXPECT_TRUE(controller().usersLoaded());
}

TEST_F(OrdersPageTest, CardsShowTheirBadgesByTheRules)
{
    auth::CurrentUser::setForTesting(manager());
    showPage();
    // The two id lists that follow the users add revision state from outside the orders.
    // "approved" is expected to show the pending revision badge and "completed" the revised badge,
    // although the fixture sets no revision number on either.
    controller().setOrdersForTesting(everyBadge(), {manager()}, {QStringLiteral("approved")}, {QStringLiteral("completed")});
    const QList<OrderVyrelListCard *> cards = waitForCards(6);
    // Everything below addresses cards by index, so a wrong order or a wrong number of cards has
    // to end the test here.
    ASSERT_EQ(idsOf(cards), (QStringList{"pending", "production", "approved", "completed", "held", "cancelled"}));

    const OrderVyrelListCard *pending = cards[0];
    // The badge and the plain line exclude each other. The pending order has been given no work
    // order number and shows the line; the production order has number 3012 and shows the badge.
    EXPECT_FALSE(pending->workOrderBadge());
    ASSERT_TRUE(pending->workOrderLine());
    EXPECT_EQ(pending->workOrderLine()->text(), QStringLiteral("Work Order Not assigned"));
    ASSERT_TRUE(pending->priorityBadge());
    EXPECT_EQ(pending->priorityBadge()->label(), QStringLiteral("Priority: Urgent"));
    ASSERT_TRUE(pending->officialBadge());
    EXPECT_TRUE(pending->materialBadge());
    EXPECT_EQ(pending->creatorLabel()->text(), QStringLiteral("Ada Yılmaz"));

    const OrderVyrelListCard *production = cards[1];
    ASSERT_TRUE(production->workOrderBadge());
    EXPECT_EQ(production->workOrderBadge()->options().value.number, QStringLiteral("3012"));
    // The revision line comes from the activeRevisionNumber of 1 set in the fixture. That number
    // also gives this card its revised badge, without its id being in either list above.
    EXPECT_EQ(production->workOrderBadge()->options().value.revisionLine, QStringLiteral("Rev. 1"));
    EXPECT_NEAR(production->workOrderBadge()->contentOffset().y(), -0.78, 1e-9);
    EXPECT_FALSE(production->workOrderLine());
    ASSERT_TRUE(production->revisedBadge());
    ASSERT_TRUE(production->assemblyBadge());
    EXPECT_TRUE(production->assemblyBadge()->label().startsWith(QStringLiteral("Assembly: ")));
    // Two of the stages Kesim, Kaynak, Test and Sevk are done, so the label names the last
    // finished stage, Kaynak, and not the next one, Test.
    EXPECT_EQ(production->statusBadge()->label(), QStringLiteral("Kaynak"));
    EXPECT_EQ(production->statusBadge()->currentColors(),
              OrderListStatusBadgeStyle::colorsForKind(false, OrderListBadgeKind::inProduction));

    const OrderVyrelListCard *approvedCard = cards[2];
    EXPECT_TRUE(approvedCard->pendingRevisionBadge());
    EXPECT_FALSE(approvedCard->revisedBadge());
    // The fixture gives this order a low priority, so even the lowest of the priorities used here
    // has a badge.
    ASSERT_TRUE(approvedCard->priorityBadge());
    EXPECT_EQ(approvedCard->statusBadge()->label(), QStringLiteral("Approved"));

    const OrderVyrelListCard *completed = cards[3];
    EXPECT_TRUE(completed->revisedBadge());
    EXPECT_FALSE(completed->priorityBadge());
    EXPECT_EQ(completed->statusBadge()->currentColors(),
              OrderListStatusBadgeStyle::colorsForKind(false, OrderListBadgeKind::completed));
    // One stage of this order is done, yet the label is not "Kesim": the hold replaces the stage
    // name as well as the colours.
    EXPECT_EQ(cards[4]->statusBadge()->label(), QStringLiteral("On Hold"));
    EXPECT_EQ(cards[5]->statusBadge()->currentColors(), OrderListStatusBadgeStyle::colorsForKind(false, OrderListBadgeKind::cancelled));

    // The theme changes the colours without a rebuilt card.
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(true));
    // The same card pointer is read before and after the theme change, so the badge has to
    // recolour itself in place. TearDown puts the light theme back for the next test.
    EXPECT_EQ(cards[5]->statusBadge()->currentColors(), OrderListStatusBadgeStyle::colorsForKind(true, OrderListBadgeKind::cancelled));
}

// An order stored with assembly days the plan cannot read (older data) keeps its card among the
// others, showing what it can, and the debug log says which days it could not read.
TEST_F(OrdersPageTest, ACardWhoseStoredDaysDoNotReadStillShowsAndTheLogSaysWhy)
{
    // A Qt message handler is a plain function pointer, so the lambda below cannot capture
    // anything. A static list can be reached without a capture, but it outlives the test and
    // therefore has to be cleared first.
    static QStringList captured;
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { captured << text; });
    auth::CurrentUser::setForTesting(manager());
    showPage();
    Order partly = order(QStringLiteral("partly"), QStringLiteral("Kaya Tarım"), 30);
    partly.plannedAssemblyDate = AssemblyPlanDateCodec::storageUtcFromDateKey(QStringLiteral("2024-06-03"));
    // Only 2024-06-03 and 2024-06-04 can be read. "zzz" is no date, "2024-6-2" lacks the leading
    // zeros, and 2024-06-31 and 9999-99-99 do not exist in the calendar. If "2024-6-2" were
    // accepted, the range on the badge would begin a day earlier.
    partly.plannedAssemblyDateKeys = {QStringLiteral("2024-06-03"), QStringLiteral("zzz"), QStringLiteral("2024-6-2"),
                                      QStringLiteral("2024-06-31"), QStringLiteral("2024-06-04"), QStringLiteral("9999-99-99")};
    partly.priority = OrderPriority::urgent;
    Order nowhere = order(QStringLiteral("nowhere"), QStringLiteral("Yıldız Otel"), 20);
    // Unlike the broken keys above, this is a valid calendar day. It is turned down for lying too
    // far ahead, so parsing alone does not decide what the plan can read.
    nowhere.plannedAssemblyDate = cloud::Timestamp::fromDateTime(QDateTime(QDate(9999, 6, 1), QTime(0, 0), Qt::UTC));
    controller().setOrdersForTesting({partly, nowhere, order(QStringLiteral("plain"), QStringLiteral("Demir Yapı"), 10)}, {manager()});
    const QList<OrderVyrelListCard *> cards = waitForCards(3);
    // The previous handler returns before the first ASSERT, because a failing ASSERT leaves the
    // function at once and would keep this one installed for later tests.
    qInstallMessageHandler(previous);
    ASSERT_EQ(idsOf(cards), (QStringList{"partly", "nowhere", "plain"}));

    ASSERT_TRUE(cards[0]->assemblyBadge());
    // The label spans the first to the last readable day, in the month/day/year form of the
    // English setting. The four unreadable keys between and after them do not break the range.
    EXPECT_EQ(cards[0]->assemblyBadge()->label(), QStringLiteral("Assembly: 06/03/2024 – 06/04/2024"));
    ASSERT_TRUE(cards[0]->priorityBadge());
    EXPECT_EQ(cards[0]->creatorLabel()->text(), QStringLiteral("Ada Yılmaz"));
    // A planned date far out of the calendar names no day to show.
    EXPECT_FALSE(cards[1]->assemblyBadge());
    EXPECT_EQ(cards[1]->statusBadge()->label(), QStringLiteral("Pending Approval"));

    // The log line lists the rejected keys as they were stored and in their stored order, and
    // leaves out the two that could be read.
    EXPECT_TRUE(captured.contains(QStringLiteral("Order partly keeps assembly days the plan cannot read: zzz, 2024-6-2, 2024-06-31, 9999-99-99")))
        << captured.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(captured.contains(QStringLiteral("Order nowhere keeps assembly days the plan cannot read: 9999-06-01")))
        << captured.join(QLatin1Char('\n')).toStdString();
}

// Each tap is followed through four places: the marks in the sheet, the controller's selection,
// the cards on the list and the stored preference. The sheet stays open throughout, so none of
// them may depend on its Done button.
TEST_F(OrdersPageTest, EveryTapInTheSheetIsAppliedAndStoredAtOnce)
{
    auth::CurrentUser::setForTesting(manager());
    OrdersPage *page = showPage();
    controller().setOrdersForTesting(everyBadge());
    waitForCards(6);
    EXPECT_EQ(page->statusFilter()->text(), QStringLiteral("All"));

    QTest::mouseClick(page->statusFilter(), Qt::LeftButton);
    OrdersVyrelStatusFilterSheet *sheet = nullptr;
    // The sheet comes up some time after the click, so the search repeats until it finds one. The
    // predicate also stores the pointer that the rest of the test uses.
    ASSERT_TRUE(waitUntil([&] { return (sheet = window_->find<OrdersVyrelStatusFilterSheet>()) != nullptr; }));
    // Collects names by walking the filter table, so the result follows the table's order and not
    // the order of the taps.
    auto marked = [&] {
        QStringList names;
        for (F filter : OrderListStatusFilterNames::values()) {
            if (sheet->option(filter)->isSelected())
                names << OrderListStatusFilterNames::name(filter);
        }
        return names;
    };
    EXPECT_EQ(marked(), QStringList{QStringLiteral("all")});

    // Choosing a single status takes the mark off "all"; the two are not held together.
    sheet->option(F::onHold)->click();
    EXPECT_EQ(marked(), QStringList{QStringLiteral("onHold")});
    EXPECT_EQ(controller().statusFilterSelection(), OrderListStatusFilterSelection::only(F::onHold));
    EXPECT_EQ(idsOf(waitForCards(1)), QStringList{QStringLiteral("held")});
    // The preference is polled instead of read once, so a write that lands after the tap still
    // counts.
    ASSERT_TRUE(waitUntil([] { return LocalPreferences::instance().getString(QStringLiteral("orders_list_status_filter")) == QStringLiteral("onHold"); }));

    // The last choice stays; a second one joins it, in the table's order on the button.
    sheet->option(F::onHold)->click();
    // This tap would have left nothing selected, so the option keeps its mark and the filter still
    // has one choice.
    EXPECT_EQ(marked(), QStringList{QStringLiteral("onHold")});
    sheet->option(F::cancelled)->click();
    EXPECT_EQ(marked(), (QStringList{QStringLiteral("onHold"), QStringLiteral("cancelled")}));
    EXPECT_EQ(page->statusFilter()->text(), QStringLiteral("On Hold, Cancelled"));
    // Two choices widen the list: an order is shown when it matches either of them, hence both the
    // held and the cancelled card.
    EXPECT_EQ(idsOf(waitForCards(2)), (QStringList{QStringLiteral("held"), QStringLiteral("cancelled")}));

    // "All" replaces both single choices in one tap, and its own name is what gets stored.
    sheet->option(F::all)->click();
    EXPECT_EQ(marked(), QStringList{QStringLiteral("all")});
    ASSERT_TRUE(waitUntil([] { return LocalPreferences::instance().getString(QStringLiteral("orders_list_status_filter")) == QStringLiteral("all"); }));
    waitForCards(6);

    // Done only closes the sheet. The selection was applied tap by tap, so it must be the same
    // once the sheet has gone.
    window_->find<QAbstractButton>(QStringLiteral("ordersStatusFilterDone"))->click();
    EXPECT_TRUE(waitUntil([&] { return !window_->find<OrdersVyrelStatusFilterSheet>(); }));
    EXPECT_TRUE(controller().statusFilterSelection().isAllSelected());
}

TEST_F(OrdersPageTest, TheAssemblyPlanLinkIsOnlyForUsersOfTheOrdersTab)
{
    // This user is built without the manager flag that manager() adds, and the link has to stay
    // hidden for them.
    auth::CurrentUser::setForTesting(auth::AppUser(QStringLiteral("u2"), QStringLiteral("Quoter"), QStringLiteral("q@example.org")));
    OrdersPage *page = showPage();
    // isVisibleTo(page) asks whether the link would show whenever the page does, so the answer
    // does not depend on the window's own state.
    EXPECT_FALSE(page->assemblyPlanLink()->isVisibleTo(page));
    // The user changes under a page that is already built, so the link has to appear on that same
    // page without a new one being shown.
    auth::CurrentUser::setForTesting(manager());
    controller().setOrdersForTesting(everyBadge());
    EXPECT_TRUE(page->assemblyPlanLink()->isVisibleTo(page));

    page->assemblyPlanLink()->click();
    ASSERT_TRUE(waitUntil([&] { return window_->find<OrdersPlaceholderPage>() != nullptr; }));
    window_->navigator->maybePop();
    EXPECT_TRUE(waitUntil([&] { return !window_->find<OrdersPlaceholderPage>(); }));
}

TEST_F(OrdersPageTest, ACardOpensItsOrdersScreenAndTheSavedOrderReplacesItInPlace)
{
    auth::CurrentUser::setForTesting(manager());
    // A card opens the order's screen through the installed hook; what the screen saves
    // replaces the card's order in place.
    QString opened;
    OrdersListController::Hooks hooks;
    // The lambda keeps a reference to the local `opened`, so it may not be called after the test
    // body has ended; TearDown clears the hooks. The order arrives by value, so changing its
    // status touches the controller's list only once onUpdated is called.
    hooks.openOrderDetail = [&opened](QWidget *, Order order, std::function<void(const Order &)> onUpdated) -> QCoro::Task<void> {
        opened = order.id;
        order.status = OrderStatus::cancelled;
        onUpdated(order);
        co_return;
    };
    // The hook goes in before the page is shown and before the cards exist, so they are built with
    // it in place.
    OrdersListController::setHooks(hooks);
    showPage();
    controller().setOrdersForTesting(everyBadge());
    const QList<OrderVyrelListCard *> cards = waitForCards(6);
    ASSERT_TRUE(cards[2]->isTappable());
    QTest::mouseClick(cards[2], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return opened == QStringLiteral("approved"); }));
    // The order is looked for at its old index 2. Together with the id check below, this shows
    // that it was replaced where it stood, neither appended nor moved.
    ASSERT_TRUE(waitUntil([] { return controller().orders().at(2).status == OrderStatus::cancelled; }));
    EXPECT_EQ(controller().orders().at(2).id, QStringLiteral("approved"));
}

TEST_F(OrdersPageTest, ALongListKeepsOnlyTheRowsNearTheViewAndTabStillWalksEveryCard)
{
    auth::CurrentUser::setForTesting(manager());
    OrdersListController::Hooks hooks;
    hooks.openOrderDetail = [](QWidget *, Order, std::function<void(const Order &)>) -> QCoro::Task<void> { co_return; };
    OrdersListController::setHooks(hooks);
    // The window is only 500 pixels high, so 60 rows cannot all be near the view.
    showPage(QSize(1000, 500));
    QList<Order> orders;
    // The ids are padded to two digits and the timestamps fall as i grows, so the given order is
    // also newest first and row i holds order i. For i = 7 that is "o07" with time 993.
    for (int i = 0; i < 60; ++i)
        orders << order(QStringLiteral("o%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Customer %1").arg(i), 1000 - i);
    controller().setOrdersForTesting(orders);
    // This waits for visibleRowCount to reach 60, although isRowShown(59) is false below. The
    // first counts the rows in the list, the second tells whether a row is kept near the view.
    const QList<OrderVyrelListCard *> cards = waitForCards(60);
    auto *list = static_cast<AnimatedItemListView *>(page_->body()->list());

    EXPECT_TRUE(list->isRowShown(0));
    EXPECT_FALSE(list->isRowShown(59));
    // Counts the card widgets that really hang below the navigator. Fewer than 60 means that
    // distant rows are not kept in the widget tree.
    EXPECT_LT(window_->navigator->findChildren<OrderVyrelListCard *>().size(), 60);

    // Tab from the last card in the window moves to the next row's card, which comes in.
    int last = 0;
    while (list->isRowShown(last + 1))
        ++last;
    // `last` may be 58 at most, because the steps below use cards[last + 1] and the final index is
    // 59.
    ASSERT_LT(last, 59);
    cards[last]->setFocus(Qt::TabFocusReason);
    // Qt gives a widget focus only in an active window, which can take a moment, so the key press
    // waits until the card has it.
    ASSERT_TRUE(waitUntil([&] { return cards[last]->hasFocus(); }));
    QTest::keyClick(cards[last], Qt::Key_Tab);
    // Row last + 1 was outside the window when the loop above stopped. The key press therefore has
    // to bring it in and pass it the focus before keyClick returns.
    EXPECT_TRUE(cards[last + 1]->hasFocus());
    EXPECT_TRUE(list->isRowShown(last + 1));

    // Scrolled to the end, the last rows are in the window and the first ones are not.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    EXPECT_TRUE(list->isRowShown(59));
    // The first row has to leave again, so the window of rows moves with the scrolling and does
    // not just grow. Both checks run without a wait, right after the scroll bar is set.
    EXPECT_FALSE(list->isRowShown(0));
}

} // namespace
