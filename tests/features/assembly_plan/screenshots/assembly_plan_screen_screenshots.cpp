/*
 * Renders the assembly plan page with fixed sample data and saves pictures of it as PNG files,
 * once in light and once in dark. Set-up builds a controller on local stores and fills them; each
 * view then opens a fresh window, waits until the page shows what the controller has loaded, and
 * grabs it. The dragged tile is staged: a replacement for the drag's execution sends the enter
 * event, takes the picture and paints the tile's pixmap onto it. The output folder comes from an
 * environment variable and must be set.
 */
#include "core/stores/local_preferences.h"
#include "features/assembly_plan/controllers/assembly_plan_controller.h"
#include "features/assembly_plan/pages/assembly_plan_page.h"
#include "features/assembly_plan/pages/assembly_plan_page_body.h"
#include "features/assembly_plan/repositories/local_assembly_reservation_repository.h"
#include "features/assembly_plan/widgets/assembly_vyrel_day_header_row.h"
#include "features/orders/store/local_order_repository.h"
#include "tests/features/assembly_plan/ui/assembly_plan_screen_fixture.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>
#include <QDrag>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace assemblyplanscreen;

// The plan's page in its week and month views, on a closed day and with a tile being dragged,
// in light and dark, for docs/screenshots/. Today is Tuesday 7 May 2024.
class AssemblyPlanScreenScreenshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the preferences at a temporary folder, so the sample data never mixes with
        // preferences stored elsewhere on the machine.
        LocalPreferences::resetInstanceForTesting(dir_.filePath(QStringLiteral("prefs")));
        AppFontLoader::ensureLoaded();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        auth::CurrentUser::setForTesting(planner());
        AssemblyPlanController::Environment environment;
        environment.currentUser = [] { return std::optional(planner()); };
        environment.companyId = [] { return QStringLiteral("firm"); };
        environment.ownerId = [](const std::optional<auth::AppUser> &u) { return u ? std::optional<QString>(u->id()) : std::nullopt; };
        // The controller receives references to this fixture's own stores, so they must outlive
        // it. They are declared before plan_ for that reason and are destroyed after it.
        environment.orderStore = [this]() -> orders::OrderRepository & { return orders_; };
        environment.reservationStore = [this]() -> AssemblyReservationRepository & { return reservations_; };
        plan_ = std::make_unique<AssemblyPlanController>(environment);
        seed();
    }
    void TearDown() override
    {
        // The page works on a reference to the controller, so the window has to go first. The
        // lines after it put back process-wide state that would otherwise leak into later tests.
        window_.reset();
        plan_.reset();
        // The installed function captures local variables of the test by reference, so it must not
        // stay in place once the test has returned.
        AssemblyPlanTileDrag::setExecutorForTesting({});
        auth::CurrentUser::setForTesting(std::nullopt);
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        LocalPreferences::resetInstanceForTesting();
    }

    void seed()
    {
        orders::Order kaya = plannedOrder(QStringLiteral("kaya"), QStringLiteral("Kaya Tarım Ürünleri A.Ş."), {kMonday}, 1);
        kaya.workOrderNumber = 3012;
        kaya.volume = 30;
        kaya.isOfficial = true;
        // Planned on three days, so its tile appears in the cards of Monday, Tuesday and
        // Wednesday. The Wednesday one is the drop target in the drag picture.
        orders::Order yildiz = plannedOrder(QStringLiteral("yildiz"), QStringLiteral("Yıldız Otel"), {kMonday, kTuesday, kWednesday}, 2);
        yildiz.workOrderNumber = 3013;
        yildiz.activeRevisionNumber = 1;
        yildiz.isStainless = true;
        yildiz.material = QStringLiteral("Paslanmaz AISI 304");
        orders::Order aras = plannedOrder(QStringLiteral("aras"), QStringLiteral("Aras Enerji"), {kMonday}, 3);
        aras.isOnHold = true;
        orders::Order ozkan = completedOrder(plannedOrder(QStringLiteral("ozkan"), QStringLiteral("Özkan Gıda"), {kMonday}, 4));
        orders::Order deniz = plannedOrder(QStringLiteral("deniz"), QStringLiteral("Deniz Su Ürünleri"), {kTuesday}, 5);
        deniz.volume = 6.48;
        QList<orders::Order> all{kaya, yildiz, aras, ozkan, deniz};
        // A busy Friday and a few more days of the month.
        for (int i = 0; i < 10; ++i)
            all << plannedOrder(QStringLiteral("fri-%1").arg(i), QStringLiteral("Müşteri %1 Ltd.").arg(i + 1), {QStringLiteral("2024-05-10")}, i);
        all << plannedOrder(QStringLiteral("may20"), QStringLiteral("Bora Tekstil"), {QStringLiteral("2024-05-20")}, 1);
        all << plannedOrder(QStringLiteral("may22"), QStringLiteral("Ceren Gıda"), {QStringLiteral("2024-05-22")}, 1);
        for (const orders::Order &order : all)
            orders_.store(order);
        AssemblyReservation held = reservation(QStringLiteral("held"), kWednesday, AssemblyReservationType::placeholder, QStringLiteral("Demirtaş Yapı"));
        held.tankInfoText = QStringLiteral("2 × 20 m³ galvanised");
        held.note = QStringLiteral("Call before leaving");
        QCoro::waitFor(reservations_.saveReservation(held));
        // The day block on 9 May is the closed day that Capture selects later in the month view.
        QCoro::waitFor(reservations_.saveReservation(
            reservation(QStringLiteral("bayram"), QStringLiteral("2024-05-09"), AssemblyReservationType::dayBlock, QStringLiteral("Crane under service"))));
        QCoro::waitFor(reservations_.saveReservation(
            reservation(QStringLiteral("may1"), QStringLiteral("2024-05-01"), AssemblyReservationType::dayBlock, QStringLiteral("Labour Day"))));
    }

    void open(bool dark, reporting::ReportingPeriodType type, QSize size)
    {
        // The theme is set before the page is built, so every widget is created with the right
        // colours.
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        window_.reset();
        plan_->setPeriodType(type);
        page_ = new AssemblyPlanPage(*plan_);
        window_ = std::make_unique<NavigatorWindow>(page_, size);
        // Loading has to be finished, and the page's body must show as many day groups as the
        // controller has. Checking the controller alone could grab a page that has not caught up
        // yet.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return !plan_->isLoading() && !plan_->orders().isEmpty() && !plan_->reservations().isEmpty()
                && page_->body()->state().dayGroups.size() == plan_->dayGroups().size();
        }));
        page_->refreshNow();
        settle();
    }

    // The condition is never true, so this always waits out the full limit, giving pending layout,
    // painting and animation time to finish.
    static void settle() { testsupport::waitUntil([] { return false; }, 400); }

    // Appends the theme to the name: "assembly-plan-week" becomes "assembly-plan-week-dark.png" or
    // "assembly-plan-week-light.png".
    void save(const QString &name, bool dark, const QImage &image) const
    {
        image.save(QDir(dir()).filePath(name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    }
    // Grabs the whole navigator and not just the page. Points painted onto the picture must
    // therefore be mapped to the navigator first.
    QImage grab() const { return window_->navigator->grab().toImage(); }

    static QString dir() { return qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR"); }

    QTemporaryDir dir_;
    TodayIs today_{kTuesday};
    orders::LocalOrderRepository orders_;
    LocalAssemblyReservationRepository reservations_;
    std::unique_ptr<AssemblyPlanController> plan_;
    std::unique_ptr<NavigatorWindow> window_;
    AssemblyPlanPage *page_ = nullptr;
};

TEST_F(AssemblyPlanScreenScreenshots, Capture)
{
    // With an empty folder name the pictures would land in the working directory, so the run stops
    // here instead.
    ASSERT_FALSE(dir().isEmpty());
    for (bool dark : {false, true}) {
        open(dark, reporting::ReportingPeriodType::week, QSize(1100, 1500));
        save(QStringLiteral("assembly-plan-week"), dark, grab());

        open(dark, reporting::ReportingPeriodType::month, QSize(1100, 1100));
        save(QStringLiteral("assembly-plan-month"), dark, grab());

        // Uses the month view that is still open; only the selected day changes, so no new window
        // is needed.
        plan_->selectDateKey(QStringLiteral("2024-05-09"));
        page_->refreshNow();
        settle();
        save(QStringLiteral("assembly-plan-closed-day"), dark, grab());

        // Monday's third tile held over Wednesday's card: the ghost in place, the raised copy
        // under the pointer, the line where it will land.
        open(dark, reporting::ReportingPeriodType::week, QSize(1100, 1500));
        // Looked up only after the window has been reopened, because each call to open() builds a
        // new page with new sections.
        AssemblyVyrelDaySection *monday = page_->body()->sectionFor(kMonday);
        AssemblyVyrelDaySection *wednesday = page_->body()->sectionFor(kWednesday);
        ASSERT_NE(monday, nullptr);
        ASSERT_NE(wednesday, nullptr);
        QWidget *tile = monday->slotFor(QStringLiteral("aras"))->tile();
        QWidget *target = wednesday->slotFor(QStringLiteral("yildiz"));
        QImage picture;
        // Stands in for the drag's own event loop, which would wait for a real pointer. It runs
        // while the long press below is being handled, so the locals it captures are still alive.
        AssemblyPlanTileDrag::setExecutorForTesting([&](QDrag *drag) {
            // A quarter of the slot's height above its centre puts the pointer in the upper half.
            // For a slot 80 high that is 20 below its top edge.
            const QPoint at = centreIn(wednesday, target) - QPoint(0, target->height() / 4);
            QDragEnterEvent enter(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            // sendEvent delivers at once, and the wait after it lets the section draw its drop
            // line before the grab.
            QCoreApplication::sendEvent(wednesday, &enter);
            settle();
            picture = grab();
            QPainter p(&picture);
            const QPoint pointer = wednesday->mapTo(window_->navigator.get(), at);
            // A widget grab does not contain the pixmap that follows the pointer, so it is painted
            // by hand. Subtracting the hot spot gives its top left corner: a pointer at (400, 300)
            // with hot spot (120, 24) puts it at (280, 276).
            p.drawPixmap(pointer - drag->hotSpot(), drag->pixmap());
            p.end();
            // Ends the hover that the enter event began. Returning IgnoreAction then reports that
            // nothing was dropped, so the order keeps its day for the dark round.
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(wednesday, &leave);
            return Qt::IgnoreAction;
        });
        auto *drag = tile->findChild<AssemblyPlanTileDrag *>();
        QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, QPoint(120, 24));
        // Fires the long-press timer's signal directly instead of holding the button for its full
        // time. The drag runs inside this call, so the picture is ready before the release.
        QMetaObject::invokeMethod(drag->longPressTimer(), "timeout");
        QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, QPoint(120, 24));
        // Still null if the press never started a drag, in which case there is nothing to save.
        ASSERT_FALSE(picture.isNull());
        save(QStringLiteral("assembly-plan-drag"), dark, picture);
    }
}
