/*
 * Drives the configurator page in a shown window and checks what the controller holds, which
 * widgets exist, what they say and how they are painted. A test usually calls open() for a window
 * and page, changes the tank with tap() or through the controller, and lets the queued events run
 * before it reads the page. The controller is shared: a tank set before open() is the one the new
 * page shows, and a second page built later shows the same tank. The last tests use this to
 * compare a page that was changed in place with one built afresh.
 */
#include "features/calculator/pages/tank_configurator_page.h"
#include "features/calculator/widgets/compact_volume_card.h"
#include "features/calculator/widgets/configurator_text.h"
#include "features/calculator/widgets/installation_space_card.h"
#include "features/calculator/widgets/tank_configurator_actions_panel.h"
#include "features/calculator/widgets/tank_configurator_controls_card.h"
#include "features/calculator/widgets/tank_configurator_stats_row.h"
#include "features/calculator/utils/installation_space.h"
#include "features/calculator/widgets/thickness_table.h"

#include "common/selection/app_sliding_segmented_control.h"
#include "common/widgets/app_primary_button_expanded.h"
#include "tests/features/calculator/ui/configurator_page_fixture.h"
#include "tests/support/test_support.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QScreen>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

using namespace features;

using namespace features::calculator;

namespace {

using Axis = TankConfiguratorController::DimensionAxis;

// Owns one window at a time and adds helpers that find widgets by object name and read or write an
// axis as a whole count and a half flag, so 2.5 modules is {2, true}.
class ConfiguratorPageTest : public ConfiguratorPageFixture {
protected:
    // The window goes first, while the controller its page listens to is still there. The
    // templates factory is static and may hold a lambda that refers to a test's local variable, so
    // it must not last into the next test.
    void TearDown() override
    {
        window_.reset();
        TankConfiguratorControlsCard::setTemplatesButtonFactory({});
        ConfiguratorPageFixture::TearDown();
    }

    // Shows the page in a window of exactly this size; without margins the page gets all of it.
    // The layout hands a given page to the window, which deletes it. A second call destroys the
    // previous window with its page, so pointers to old widgets end there. A page passed in is
    // built before that happens, while the old one is still alive.
    TankConfiguratorPage *open(QSize size, TankConfiguratorPage *page = nullptr)
    {
        window_ = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page_ = page ? page : new TankConfiguratorPage;
        layout->addWidget(page_);
        window_->resize(size);
        window_->show();
        settle();
        return page_;
    }

    // Queued relayouts and the tables' coalesced rebuilds.
    static void settle() { QCoreApplication::processEvents(); }

    // An ASSERT cannot be used in a function that returns a value, so a missing widget is recorded
    // as a failure and null is returned. Tests that must stop at that point look the widget up
    // themselves and assert.
    QWidget *find(const QString &name) const
    {
        QWidget *widget = page_->findChild<QWidget *>(name);
        EXPECT_TRUE(widget) << name.toStdString();
        return widget;
    }

    // The click is delivered at once, but relayouts and table rebuilds are only queued by it, so
    // they are run here before the caller reads the page.
    void tap(const QString &name)
    {
        QTest::mouseClick(find(name), Qt::LeftButton);
        settle();
    }

    // Writes both parts through the setters and not through the counter steps, so a case can start
    // from any state, such as a height of 0.
    static void setAxis(Axis axis, int whole, bool half)
    {
        TankConfiguratorController &c = controller();
        switch (axis) {
        case Axis::length: c.setAFull(whole); c.setAHalf(half); break;
        case Axis::width: c.setBFull(whole); c.setBHalf(half); break;
        case Axis::height: c.setHFull(whole); c.setHHalf(half); break;
        }
    }

    // Reads back the pair that setAxis writes; the two must map each axis to the same fields.
    static std::pair<int, bool> axis(Axis axis)
    {
        const TankConfiguratorController &c = controller();
        switch (axis) {
        case Axis::length: return {c.aFull(), c.aHalf()};
        case Axis::width: return {c.bFull(), c.bHalf()};
        case Axis::height: return {c.hFull(), c.hHalf()};
        }
        // Not reached for the three named axes, but the compiler cannot rely on that and wants a
        // value on this path.
        return {};
    }

    // The window owns the page through its parent link; page_ only points into it and is valid as
    // long as this window is.
    std::unique_ptr<QWidget> window_;
    TankConfiguratorPage *page_ = nullptr;
};

// Each row sets one axis, presses one button once and compares the controller and the shown count.
// Half a module is held as whole 0 with the half flag set, so the row for length 1 and minus
// expects {0, true}.
TEST_F(ConfiguratorPageTest, CountersKeepEachAxisInRange)
{
    open({1280, 720});
    struct Case {
        Axis axis;
        // First part of the object names: "length" with "Plus" gives the button lengthPlus, and
        // with "Count" the text lengthCount.
        const char *name;
        int whole;
        bool half;
        const char *button;
        int expectedWhole;
        bool expectedHalf;
    };
    // Rows do not build on each other's result, since each one writes its own start value. Only
    // the other two axes keep what earlier rows left there. At the upper limit a half cannot be
    // added, so it is taken off: 20 becomes 19.5, not 20.5.
    const Case cases[] = {
        // Length 20: plus does nothing, the half button gives 19.5, plus again 20.
        {Axis::length, "length", 20, false, "Plus", 20, false},
        {Axis::length, "length", 20, false, "Half", 19, true},
        {Axis::length, "length", 19, true, "Plus", 20, false},
        // Length 1: minus gives 0.5, minus again and the half button leave 0.5.
        {Axis::length, "length", 1, false, "Minus", 0, true},
        {Axis::length, "length", 0, true, "Minus", 0, true},
        {Axis::length, "length", 0, true, "Half", 0, true},
        {Axis::width, "width", 1, true, "Minus", 0, true},
        {Axis::width, "width", 3, true, "Half", 3, false},
        {Axis::width, "width", 3, false, "Half", 3, true},
        {Axis::width, "width", 5, true, "Plus", 6, true},
        // Height 4: the half button gives 3.5, plus 4, minus from 4 gives 3.
        {Axis::height, "height", 4, false, "Half", 3, true},
        {Axis::height, "height", 3, true, "Plus", 4, false},
        {Axis::height, "height", 4, false, "Minus", 3, false},
        {Axis::height, "height", 4, false, "Plus", 4, false},
        // Height 1.5: minus does nothing, the half button gives 1.
        {Axis::height, "height", 1, true, "Minus", 1, true},
        {Axis::height, "height", 1, true, "Half", 1, false},
        // Height 2.5: plus gives 3.5.
        {Axis::height, "height", 2, true, "Plus", 3, true},
        // A height of 0 loaded from the preferences: plus gives 1, the half button 0.5, and
        // minus, below the minimum, still leaves no axis at zero: 0.5.
        {Axis::height, "height", 0, false, "Plus", 1, false},
        {Axis::height, "height", 0, false, "Half", 0, true},
        {Axis::height, "height", 0, false, "Minus", 0, true},
        {Axis::height, "height", 0, true, "Half", 0, true},
    };
    for (const Case &c : cases) {
        setAxis(c.axis, c.whole, c.half);
        settle();
        // The counters are never disabled: at a limit a press simply changes nothing.
        const QString button = QString::fromLatin1(c.name) + QString::fromLatin1(c.button);
        // Asserted here because tap() would go on to click a null widget.
        auto *control = page_->findChild<QWidget *>(button);
        ASSERT_TRUE(control) << button.toStdString();
        EXPECT_TRUE(control->isEnabled()) << button.toStdString() << ' ' << c.whole << (c.half ? ".5" : "");
        tap(button);
        const auto [whole, half] = axis(c.axis);
        const std::string label = std::string(c.name) + ' ' + std::to_string(c.whole) + (c.half ? ".5 " : " ") + c.button;
        EXPECT_EQ(whole, c.expectedWhole) << label;
        EXPECT_EQ(half, c.expectedHalf) << label;
        // The counter shows what the controller holds.
        auto *count = page_->findChild<ConfiguratorLineText *>(QString::fromLatin1(c.name) + QStringLiteral("Count"));
        ASSERT_TRUE(count);
        // Only the whole part is in this text: at 19.5 modules it reads 19.
        EXPECT_EQ(count->text(), QString::number(c.expectedWhole)) << label;
    }
}

// From 19.5 a plus must reach 20 in two writes. The first signal sees 20 with the half flag still
// set, the second sees the flag cleared. Listeners therefore pass through a state of 20.5, and
// this test pins that order.
TEST_F(ConfiguratorPageTest, TheWholeCountIsWrittenBeforeTheHalfFlag)
{
    open({1280, 720});
    setAxis(Axis::length, 19, true);
    QStringList order;
    // The window is the context object, so both connections end with it in TearDown and the
    // lambdas are not called after the local list is gone.
    QObject::connect(&controller(), &TankConfiguratorController::aFullChanged, window_.get(),
                     [&] { order << QStringLiteral("whole %1 half %2").arg(controller().aFull()).arg(controller().aHalf()); });
    QObject::connect(&controller(), &TankConfiguratorController::aHalfChanged, window_.get(),
                     [&] { order << QStringLiteral("half %1").arg(controller().aHalf()); });
    tap(QStringLiteral("lengthPlus"));
    EXPECT_EQ(order, (QStringList{QStringLiteral("whole 20 half 1"), QStringLiteral("half 0")}));
}

// Starts from the default width of 2: Return sets the half flag (2.5) and Space clears it again
// (2), so both keys must act as one press each. The whole count must stay at 2 throughout.
TEST_F(ConfiguratorPageTest, TheKeyboardPressesTheFocusedCounterButton)
{
    open({1280, 720});
    auto *half = page_->findChild<QAbstractButton *>(QStringLiteral("widthHalfButton"));
    ASSERT_TRUE(half);
    QTest::keyClick(half, Qt::Key_Return);
    EXPECT_TRUE(controller().bHalf());
    QTest::keyClick(half, Qt::Key_Space);
    EXPECT_FALSE(controller().bHalf());
    EXPECT_EQ(controller().bFull(), 2);
}

// Sets four adjustments, then changes material and checks that the discount stays, then changes a
// size and checks that all four are back to zero, empty or false. The second round shows that a
// half step clears the discount just as a whole step does.
TEST_F(ConfiguratorPageTest, AChangeOfSizeClearsThePriceAdjustmentsAndAMaterialChangeDoesNot)
{
    open({1280, 720});
    TankConfiguratorController &c = controller();
    const auto adjust = [&c] {
        c.setDiscountPercent(10);
        c.setManualPriceInclVat(200000);
        c.setPaymentType(QStringLiteral("Net 30"));
        c.setIsAssemblyExcluded(true);
    };
    adjust();
    auto *material = page_->findChild<AppSlidingSegmentedControl *>(QStringLiteral("materialToggle"));
    ASSERT_TRUE(material);
    // The toggle is one widget that picks its segment by position, so the click has to land inside
    // the rectangle of segment 1.
    QTest::mouseClick(material, Qt::LeftButton, {}, material->segmentRect(1).center().toPoint());
    settle();
    EXPECT_FALSE(c.isStainless());
    EXPECT_EQ(c.discountPercent(), 10);

    tap(QStringLiteral("widthPlus"));
    EXPECT_EQ(c.bFull(), 3);
    EXPECT_EQ(c.discountPercent(), 0);
    EXPECT_EQ(c.manualPriceInclVat(), 0);
    EXPECT_TRUE(c.paymentType().isEmpty());
    EXPECT_FALSE(c.isAssemblyExcluded());

    adjust();
    tap(QStringLiteral("heightHalf"));
    EXPECT_EQ(c.discountPercent(), 0);
}

// Checks both directions of the status toggle: a controller change moves the selection, and a
// click on segment 0 changes the controller. It then follows the volume and the length label
// through a half step and a change of language on the open page.
TEST_F(ConfiguratorPageTest, TogglesVolumeAndSummariesFollowTheController)
{
    open({1280, 720});
    TankConfiguratorController &c = controller();
    auto *status = page_->findChild<AppSlidingSegmentedControl *>(QStringLiteral("statusToggle"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->selectedIndex(), 0);
    c.setIsOfficial(true);
    EXPECT_EQ(status->selectedIndex(), 1);
    QTest::mouseClick(status, Qt::LeftButton, {}, status->segmentRect(0).center().toPoint());
    EXPECT_FALSE(c.isOfficial());

    QWidget *badge = find(QStringLiteral("configuratorVolumeBadge"));
    // The figures fit 1.08 m a module: two modules are 2.16 m, and 2.16 cubed is 10.078, shown as
    // 10.08. Below, 2.5 modules give 2.70 m.
    EXPECT_EQ(badge->accessibleName(), QStringLiteral("10.08 m³"));
    tap(QStringLiteral("lengthHalf"));
    EXPECT_EQ(badge->accessibleName(),
              QString::number(c.volumeM3(), 'f', 2) + QStringLiteral(" m³"));
    EXPECT_EQ(find(QStringLiteral("lengthLabel"))->accessibleName(), QStringLiteral("Length 2.5 Modules (2.70 m)"));

    AppSettings::instance().setLocale(QStringLiteral("de"));
    settle();
    // German changes the decimal sign as well as the words, so 2.5 and 2.70 become 2,5 and 2,70
    // without any change to the tank.
    EXPECT_EQ(find(QStringLiteral("lengthLabel"))->accessibleName(),
              LabelTranslation::translate(QStringLiteral("dim_length"), QStringLiteral("de"))
                  + QStringLiteral(" 2,5 Module (2,70 m)"));
    EXPECT_TRUE(badge->accessibleName().contains(QLatin1Char(',')));
}

// Raises the default height from 2 to 2.5. The half counts as a layer of its own, so the table
// gains a row, four becoming five, directly under the roof, and the space card must match a
// calculation for three layers.
TEST_F(ConfiguratorPageTest, ThicknessTableAndInstallationSpaceFollowTheCounters)
{
    open({1280, 720});
    auto *table = page_->findChild<ThicknessTable *>();
    auto *space = page_->findChild<InstallationSpaceCard *>();
    ASSERT_TRUE(table && space);
    EXPECT_FALSE(table->isSharePreview());
    // The default tank: 2 × 2 × 2 modules.
    ASSERT_EQ(table->shownRows().size(), 4);
    EXPECT_EQ(table->shownRows()[0].mid(0, 2), (QStringList{QStringLiteral("Roof Sheet"), QStringLiteral("2 Panels")}));
    EXPECT_TRUE(table->shownTotalWeight().endsWith(QStringLiteral(" kg")));
    // Kept from before the press. The length of the tank does not change below, so a different
    // first value can come only from the number of layers.
    const QStringList before = space->shownValues();

    tap(QStringLiteral("heightHalf"));
    ASSERT_EQ(table->shownRows().size(), 5);
    EXPECT_EQ(table->shownRows()[1][0], QStringLiteral("3. Layer Modules (+ half layer)"));
    const TankConfiguratorController &c = controller();
    const InstallationSpace expected = InstallationSpace::of(c.lengthCm(), c.widthCm(), c.heightCm(), 3);
    EXPECT_EQ(space->shownValues(),
              (QStringList{InstallationSpace::formatDim(QStringLiteral("en"), expected.lengthM),
                           InstallationSpace::formatDim(QStringLiteral("en"), expected.widthM),
                           InstallationSpace::formatDim(QStringLiteral("en"), expected.heightM)}));
    // Three layers need 0.8 m on each side instead of 0.5 m.
    EXPECT_NE(space->shownValues()[0], before[0]);
}

// Two presses take the length from 2 to 1 and then to 0.5, which is too small a footprint for a
// height of 2. The controller reports the tank as invalid, but the page must not open anything for
// it.
TEST_F(ConfiguratorPageTest, AHeightTooTallForItsFootprintShowsNoErrorOfItsOwn)
{
    open({1280, 720});
    // A dialog or message box would be a further top-level widget, so an equal count before and
    // after shows that none was opened.
    const int windows = int(QApplication::topLevelWidgets().size());
    tap(QStringLiteral("lengthMinus"));
    tap(QStringLiteral("lengthMinus"));
    ASSERT_EQ(controller().aFull(), 0);
    EXPECT_FALSE(controller().isValid());
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windows);
    // The controls stay usable and lead back out of the error.
    tap(QStringLiteral("lengthPlus"));
    EXPECT_TRUE(controller().isValid());
}

// Opens a new page for each window size and checks the arrangement and its parts. The stats row
// and the compact volume card exclude each other, while the controls, the table and the space card
// must exist exactly once. The 1000 by 500 case is wider than the medium one and still gets a
// phone layout, so height counts too.
TEST_F(ConfiguratorPageTest, EachWindowShapeGetsItsArrangement)
{
    using L = TankConfiguratorPage::Layout;
    struct Case {
        QSize window;
        L layout;
        bool stats;
        bool compactVolume;
    };
    const Case cases[] = {
        {{1280, 720}, L::wide, true, false},
        {{800, 900}, L::medium, true, false},
        {{500, 800}, L::mobile, false, true},
        // A phone held sideways, whatever its width.
        {{1000, 500}, L::mobileLandscape, false, true},
    };
    for (const Case &c : cases) {
        open(c.window);
        EXPECT_EQ(page_->currentLayout(), c.layout) << c.window.width();
        EXPECT_EQ(page_->findChild<TankConfiguratorStatsRow *>() != nullptr, c.stats) << c.window.width();
        EXPECT_EQ(page_->findChild<CompactVolumeCard *>() != nullptr, c.compactVolume) << c.window.width();
        EXPECT_EQ(page_->findChildren<TankConfiguratorControlsCard *>().size(), 1);
        EXPECT_EQ(page_->findChildren<ThicknessTable *>().size(), 1);
        EXPECT_EQ(page_->findChildren<InstallationSpaceCard *>().size(), 1);
    }
    // Narrowing the window rearranges the same page.
    open({1280, 720});
    window_->resize(500, 800);
    settle();
    // The page had a wide arrangement a moment ago. No stats row and a single controls card show
    // that the old widgets left the page and were not just hidden beside the new ones.
    EXPECT_EQ(page_->currentLayout(), L::mobile);
    EXPECT_FALSE(page_->findChild<TankConfiguratorStatsRow *>());
    EXPECT_EQ(page_->findChildren<TankConfiguratorControlsCard *>().size(), 1);
}

// Leaving for another tab must keep the scroll position; coming back must reset it. The reset may
// take some time, so the test waits for it instead of reading the value after one pass.
TEST_F(ConfiguratorPageTest, SelectingTheTabShowsThePageFromTheTop)
{
    open({500, 600});
    QScrollBar *bar = page_->scrollView()->verticalScrollBar();
    // Without something to scroll, the position would be 0 all along and the checks below would
    // prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    AppShellController::instance().selectTab(AppShellController::kOrdersTab);
    settle();
    EXPECT_EQ(bar->value(), bar->maximum());
    AppShellController::instance().selectTab(AppShellController::kConfiguratorTab);
    EXPECT_TRUE(testsupport::waitUntil([bar] { return bar->value() == 0; }));
}

// Grants pricing outside revision mode and, in revision mode, only when allowed is set. Setting
// the flag tells nobody: the test must emit changed() itself for the page to ask again.
class DenyingPricing : public ConfiguratorPricingAccess {
public:
    bool canViewConfiguratorPricing(bool isRevisionMode) const override { return !isRevisionMode || allowed; }
    bool allowed = false;
};

// Compares the page as a tab with the page opened for an order. In revision mode it builds no
// templates button, ignores the selection of the tab, takes its pricing from the access object and
// has its own title.
TEST_F(ConfiguratorPageTest, RevisionModeHasNoTemplatesNoScrollToTopAndAsksForPricing)
{
    int templateButtons = 0;
    TankConfiguratorControlsCard::setTemplatesButtonFactory([&templateButtons] {
        ++templateButtons;
        return new QWidget;
    });
    open({1280, 720});
    EXPECT_FALSE(page_->isRevisionMode());
    EXPECT_TRUE(page_->showsPricing());
    EXPECT_EQ(page_->titleKey(), QStringLiteral("configurator_title"));
    // One per arrangement built (the page may settle its arrangement once it is in its window).
    EXPECT_GE(templateButtons, 1);
    // The number built so far depends on how often the page was arranged, so the revision page is
    // checked for adding none to it, not for a fixed total.
    const int tabModeButtons = templateButtons;

    auto pricing = std::make_shared<DenyingPricing>();
    open({500, 600}, new TankConfiguratorPage(RevisionRequestContext{QStringLiteral("order-1")}, pricing));
    EXPECT_TRUE(page_->isRevisionMode());
    EXPECT_EQ(page_->titleKey(), QStringLiteral("order_revision_request_title"));
    EXPECT_FALSE(page_->showsPricing());
    EXPECT_EQ(templateButtons, tabModeButtons);

    QScrollBar *bar = page_->scrollView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    AppShellController::instance().selectTab(AppShellController::kConfiguratorTab);
    // Two passes give a queued scroll the chance to run, so that an unchanged position means that
    // none was asked for.
    settle();
    settle();
    EXPECT_EQ(bar->value(), bar->maximum());

    // Another user signs in: the page asks again.
    pricing->allowed = true;
    Q_EMIT pricing->changed();
    EXPECT_TRUE(page_->showsPricing());

    // With no access object there is nobody to grant pricing, so revision mode keeps it hidden.
    open({500, 600}, new TankConfiguratorPage(RevisionRequestContext{QStringLiteral("order-1")}, nullptr));
    EXPECT_FALSE(page_->showsPricing());

    // Its cards keep off the window's edges as the tab's do, at every width.
    for (const QSize size : {QSize(500, 600), QSize(1280, 720)}) {
        open(size, new TankConfiguratorPage(RevisionRequestContext{QStringLiteral("order-1")}, nullptr));
        auto *controls = page_->findChild<TankConfiguratorControlsCard *>();
        ASSERT_TRUE(controls);
        const QRect placed(controls->mapTo(window_.get(), QPoint(0, 0)), controls->size());
        EXPECT_GE(placed.left(), 8) << size.width();
        // QRect::right() is the last column inside the rectangle. In a window 500 wide the last
        // column is 499, so a margin of 8 allows at most 491.
        EXPECT_LE(placed.right(), window_->width() - 1 - 8) << size.width();
    }
}

// A revision request in flight belongs to its page: the panels of another page do not show it,
// and those a new arrangement of its own page builds do.
TEST_F(ConfiguratorPageTest, ARevisionRequestInFlightShowsOnItsOwnPageOnly)
{
    // open() holds a single page, so the window for two is built by hand. It is still kept in
    // window_, and TearDown removes it as usual.
    window_ = std::make_unique<QWidget>();
    auto *row = new QHBoxLayout(window_.get());
    row->setContentsMargins(0, 0, 0, 0);
    TankConfiguratorPage *const pages[] = {
        new TankConfiguratorPage(RevisionRequestContext{QStringLiteral("order-1")}, nullptr),
        new TankConfiguratorPage(RevisionRequestContext{QStringLiteral("order-2")}, nullptr)};
    for (TankConfiguratorPage *page : pages)
        row->addWidget(page);
    window_->resize(1000, 900);
    window_->show();
    settle();
    // Looks the panel up anew on each call, because a new arrangement replaces it and an old
    // pointer would not survive the resize below.
    const auto showsProgress = [](TankConfiguratorPage *page) {
        const QList<TankConfiguratorActionsPanel *> panels = page->findChildren<TankConfiguratorActionsPanel *>();
        EXPECT_EQ(panels.size(), 1);
        return !panels.isEmpty() && panels.first()->primaryButton()->isLoading();
    };

    pages[0]->revisionSubmitting().setValue(true);
    EXPECT_TRUE(showsProgress(pages[0]));
    EXPECT_FALSE(showsProgress(pages[1]));

    const TankConfiguratorPage::Layout narrow = pages[0]->currentLayout();
    window_->resize(2000, 900);
    settle();
    // Asserted because the next checks are about a rebuilt panel. If the wider window kept the
    // arrangement, they would only look at the old panel again. The flag is held by the page, so
    // the new panel must start out loading.
    ASSERT_NE(pages[0]->currentLayout(), narrow);
    EXPECT_TRUE(showsProgress(pages[0]));
    EXPECT_FALSE(showsProgress(pages[1]));

    pages[0]->revisionSubmitting().setValue(false);
    EXPECT_FALSE(showsProgress(pages[0]));
}

} // namespace

namespace relabel {

// The layout passes asked of `root` and every widget in it.
class LayoutRequests : public QObject {
public:
    explicit LayoutRequests(QWidget *root)
        : root_(root)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~LayoutRequests() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // isAncestorOf is false for the widget itself, so the root is compared separately.
        // Requests in other windows, such as a second page, are not counted.
        if (event->type() == QEvent::LayoutRequest && widget && (widget == root_ || root_->isAncestorOf(widget)))
            ++count;
        // The event goes on to its widget: counting must not change what is laid out.
        return false;
    }

private:
    QWidget *root_;
};

// Every text the page shows, in the order of its widgets.
QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root))
            continue;
        if (auto *line = qobject_cast<ConfiguratorLineText *>(widget))
            texts << line->text();
        else if (auto *clamped = qobject_cast<ConfiguratorClampedText *>(widget))
            texts << clamped->text();
        else if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
    }
    return texts;
}

// The texts with every digit alike: what their widths follow.
QStringList shapesOf(QStringList texts)
{
    for (QString &text : texts) {
        for (QChar &character : text) {
            if (character.isDigit())
                character = u'0';
        }
    }
    return texts;
}

// Every posted relayout, refresh and paint, to the last.
void settleAll()
{
    // Handling one event may post others or start work that is due a little later, so a single
    // pass need not reach the end. The number of passes is a fixed bound; nothing here checks that
    // the queue is empty.
    for (int pass = 0; pass < 16; ++pass)
        QCoreApplication::processEvents();
}

} // namespace relabel

// A press of a counter relabels the figures where they stand: when every figure keeps its shape
// nothing is laid out again, and the page shows what a page built after the press shows, in the
// wide and the narrow arrangement.
TEST_F(ConfiguratorPageTest, ACounterPressRelabelsTheFiguresWithoutALayoutPass)
{
    for (const QSize size : {QSize(1280, 720), QSize(500, 800)}) {
        SCOPED_TRACE(size.width());
        // 5 to 6 modules long: every figure keeps its number of digits.
        setAxis(Axis::length, 5, false);
        open(size);
        relabel::settleAll();
        const QStringList before = relabel::shownTexts(page_);
        // Created only after the page has settled, so the passes of opening it are not counted.
        relabel::LayoutRequests requests(window_.get());
        tap(QStringLiteral("lengthPlus"));
        relabel::settleAll();
        const QStringList after = relabel::shownTexts(page_);
        // The two asserts set the terms for the count. The texts must differ, or the press did
        // nothing, and their shapes must agree, because a figure that gains a digit may well need
        // a new layout.
        ASSERT_NE(after, before);
        ASSERT_EQ(relabel::shapesOf(after), relabel::shapesOf(before)) << "every figure keeps its shape";
        EXPECT_EQ(requests.count, 0);

        // Built after the press on the same controller, so it starts from the tank of 6 modules
        // and gives the texts the relabelled page has to match.
        QWidget freshWindow;
        auto *layout = new QVBoxLayout(&freshWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *fresh = new TankConfiguratorPage;
        layout->addWidget(fresh);
        freshWindow.resize(size);
        freshWindow.show();
        relabel::settleAll();
        EXPECT_EQ(after, relabel::shownTexts(fresh));
    }
}

// A tap is pressed and let go within one frame: the button's press scale starts and turns back
// before anything is painted, so the button is not painted again, however often it is tapped (a
// stopped animation once told each new end as a scale in between, which repainted the button).
TEST_F(ConfiguratorPageTest, ATapDoesNotRepaintItsButton)
{
    // Counts the paint events of the one widget it is installed on. It returns false, so the
    // widget still paints.
    class Paints : public QObject {
    public:
        int count = 0;

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    };
    open(QSize(1280, 720));
    relabel::settleAll();
    Paints plus;
    Paints minus;
    // Installed after the page has settled, so the first painting of the buttons does not count.
    find(QStringLiteral("lengthPlusButton"))->installEventFilter(&plus);
    find(QStringLiteral("lengthMinusButton"))->installEventFilter(&minus);
    const int length = controller().aFull();
    // Each plus is taken back by a minus, so the length goes from 2 to 3 and back three times and
    // no press meets a limit. Settling after each tap lets a repaint arrive before the next one.
    for (int i = 0; i < 3; ++i) {
        tap(QStringLiteral("lengthPlus"));
        relabel::settleAll();
        tap(QStringLiteral("lengthMinus"));
        relabel::settleAll();
    }
    EXPECT_EQ(controller().aFull(), length);
    EXPECT_EQ(plus.count, 0);
    EXPECT_EQ(minus.count, 0);
}

// What the window shows after presses (its picture painted in parts: only the changed texts, each
// over its card's colour, and the drawing) is what a page built for the new tank shows, pixel for
// pixel, in both themes and arrangements.
TEST_F(ConfiguratorPageTest, PressesPaintWhatAFreshPageShows)
{
    // Takes the picture from the screen, not by rendering the widgets again, so it holds what the
    // partial repaints left behind. The fixed format gives four bytes a pixel, which the
    // comparison below relies on.
    const auto shown = [](QWidget *window) {
        return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (const bool dark : {false, true}) {
        // Set before the page is opened, so both the pressed page and the fresh one are built in
        // this theme.
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        for (const QSize size : {QSize(1280, 720), QSize(500, 800)}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(dark ? "dark" : "light").arg(size.width()).toStdString());
            setAxis(Axis::length, 5, false);
            open(size);
            relabel::settleAll();
            // Goes through the controller and not through a click, so the buttons take no part in
            // the picture. The length runs 5, 6, 5 and must be painted back to its first text. The
            // width gains one and is not reset between rounds: it goes from 2 to 6 over the four
            // of them.
            controller().incrementDimension(Axis::length);
            relabel::settleAll();
            controller().incrementDimension(Axis::width);
            relabel::settleAll();
            controller().decrementDimension(Axis::length);
            relabel::settleAll();
            const QImage afterPresses = shown(window_.get());

            QWidget freshWindow;
            auto *layout = new QVBoxLayout(&freshWindow);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new TankConfiguratorPage);
            freshWindow.resize(size);
            freshWindow.show();
            relabel::settleAll();
            const QImage fresh = shown(&freshWindow);
            ASSERT_FALSE(fresh.isNull());
            // The loops take their bounds from the fresh picture but read both, so the sizes must
            // be equal first.
            ASSERT_EQ(afterPresses.size(), fresh.size());
            // The glass bar over the page's top shows a blur of what lies under its edge, brought
            // up to date when the page scrolls, not when a text near it changes: a level at most.
            int differing = 0;
            for (int y = 0; y < fresh.height(); ++y) {
                const auto *a = reinterpret_cast<const QRgb *>(afterPresses.constScanLine(y));
                const auto *b = reinterpret_cast<const QRgb *>(fresh.constScanLine(y));
                for (int x = 0; x < fresh.width(); ++x) {
                    // A pixel differs as soon as one channel is more than one level off: 120
                    // against 121 passes, 120 against 122 is counted.
                    if (std::abs(qRed(a[x]) - qRed(b[x])) > 1 || std::abs(qGreen(a[x]) - qGreen(b[x])) > 1
                        || std::abs(qBlue(a[x]) - qBlue(b[x])) > 1)
                        ++differing;
                }
            }
            EXPECT_EQ(differing, 0) << "pixels where the pressed page differs from a fresh one";
        }
    }
    // The theme scope is shared and the fixture does not reset it, so the light theme is put back
    // for the tests that follow.
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}
