/*
 * Measures how long the assembly plan's month view takes to paint. A fixture builds orders and
 * reservations and groups them by day; the benchmark lays out the grid and one day's card from
 * those groups, then renders them into an image again and again. Only the rendering is timed. The
 * widgets need a QApplication, so main creates one before it runs the benchmarks.
 */
#include "features/assembly_plan/utils/assembly_plan_grouping.h"
#include "features/assembly_plan/widgets/assembly_plan_day_context.h"
#include "features/assembly_plan/widgets/assembly_vyrel_day_section.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_grid.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "features/reporting/domain/reporting_period_resolver.h"
#include "ui/theme/app_font_loader.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace features;
using namespace features::assembly_plan;

namespace {

// A busy May 2024: twelve jobs on every weekday, some of them over several days, a placeholder
// and a closed day each week, 800 planned orders the plan holds in all.
struct BusyMonth {
    reporting::ReportingPeriod period = reporting::ReportingPeriodResolver::resolve(
        QDateTime(QDate(2024, 5, 15), QTime(9, 0), Qt::UTC), reporting::ReportingPeriodType::month);
    QList<orders::Order> orders;
    QList<AssemblyReservation> reservations;
    QList<AssemblyPlanDayGroup> groups;

    BusyMonth()
    {
        const cloud::Timestamp at = cloud::Timestamp::fromMicrosecondsSinceEpoch(1714982400000000LL);
        for (int i = 0; i < 800; ++i) {
            // The orders go round the 31 days in turn: order 14 and every 31st after it start on
            // 15 May, the day the benchmark selects.
            const QDate day = QDate(2024, 5, 1).addDays(i % 31);
            orders::Order order;
            order.id = QStringLiteral("order-%1").arg(i);
            order.customerTitle = QStringLiteral("Customer %1 Yapı İnşaat Taahhüt Sanayi ve Ticaret Ltd. Şti.").arg(i);
            order.city = QStringLiteral("İzmir");
            order.status = orders::OrderStatus::approved;
            order.volume = 10 + i % 40;
            order.material = QStringLiteral("Galvaniz Sac");
            order.createdAt = at;
            if (i % 3 == 0)
                order.workOrderNumber = 3000 + i;
            QStringList days{day.toString(Qt::ISODate)};
            // Every 17th order takes three days in a row. Order 17 holds 18, 19 and 20 May; order
            // 340 starts on 31 May and runs into June.
            if (i % 17 == 0)
                days << day.addDays(1).toString(Qt::ISODate) << day.addDays(2).toString(Qt::ISODate);
            orders << orders::OrderAssemblyOccupancy::applyDateKeys(order, days, at, QStringLiteral("u1"),
                                                                    cloud::Timestamp::fromMicrosecondsSinceEpoch(1714982400000000LL + i));
        }
        for (int week = 0; week < 5; ++week) {
            AssemblyReservation block;
            block.id = QStringLiteral("block-%1").arg(week);
            // Closed days fall on the Fridays from 3 to 31 May and placeholders on the Thursdays
            // before them, so neither lands on the selected Wednesday.
            block.reservationDate = QDate(2024, 5, 3).addDays(7 * week).toString(Qt::ISODate);
            block.type = AssemblyReservationType::dayBlock;
            block.note = QStringLiteral("Bayram");
            block.createdAt = at;
            // Starts as a copy to share createdAt, so whatever must differ is set again below, and
            // the note is cleared.
            AssemblyReservation held = block;
            held.id = QStringLiteral("held-%1").arg(week);
            held.type = AssemblyReservationType::placeholder;
            held.customerName = QStringLiteral("Kaya Tarım");
            held.note.reset();
            held.reservationDate = QDate(2024, 5, 2).addDays(7 * week).toString(Qt::ISODate);
            reservations << block << held;
        }
        // Comes last because it reads the period and both finished lists.
        groups = AssemblyPlanGrouping::buildWeekGroups(period, orders, reservations);
    }
};

// The month view as the page shows it: the grid, then the selected day's card. Argument 0
// paints the whole view, every tile of the day included; argument 1 only what a 1000 x 900
// window shows of it, as a frame does.
void BM_MonthViewFullRepaint(benchmark::State &state)
{
    const bool windowOnly = state.range(0) == 1;
    // Declared before the view, so the groups outlive the widgets built from them.
    const BusyMonth month;
    QWidget view;
    auto *column = new QVBoxLayout(&view);
    column->addWidget(new AssemblyVyrelMonthGrid(month.period, month.groups, QStringLiteral("2024-05-15"), {}, false));
    // The key must match one of the groups, as the iterator is dereferenced below.
    const auto selected = std::find_if(month.groups.cbegin(), month.groups.cend(),
                                       [](const AssemblyPlanDayGroup &g) { return g.dateKey == QLatin1String("2024-05-15"); });
    column->addWidget(new AssemblyVyrelDaySection(AssemblyPlanDayContext{}, *selected, QStringLiteral("tr"), true, false));
    column->addStretch(1);
    // The width is fixed and the height follows the content, so argument 0 covers the whole view.
    view.resize(1000, view.sizeHint().height());
    view.show();
    // Delivers the pending show and layout events now, so the first timed pass does not pay for
    // them.
    QCoreApplication::processEvents();
    const QRect painted = windowOnly ? QRect(0, 0, 1000, 900) : view.rect();
    QImage frame(painted.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Each pass starts from the same empty image; clearing it is part of the measured time.
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        view.render(&painter, QPoint(), QRegion(painted));
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["jobs_on_the_day"] = static_cast<double>(selected->items.size());
    state.counters["height_px"] = painted.height();
}
BENCHMARK(BM_MonthViewFullRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Applies only when no platform is chosen, and must come before QApplication, which reads the
    // variable as it starts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Loaded before any widget exists, so the text is measured and painted with these fonts.
    AppFontLoader::ensureLoaded();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
