// One typed character in the orders tab's search over 5,000 orders: the key event into the
// search field, the controller's filtering of every order, the list body's new rows, the posted
// relayouts and a full repaint of the window, all on the one UI thread. The target is one 16 ms
// frame. Each keystroke is timed on its own, so the run reports its p50 and p99.
//
// The anchor beside it is the plainest list that does the same job: a QListWidget of the same
// 5,000 customer lines, each keystroke hiding the rows whose text does not contain the query,
// then the same full repaint.
//
// The tab holds only the pages it shows; a search reaches the firm's other orders through the
// back end. BM_OrdersTab_SearchOne is that search: over the firm of bench/support/orders_tab_store.h
// (10,000 orders, KORVALINE_BENCH_ORDERS=100000 or 1000000), one order of which matches, from the
// list made until that order is in hand, for the manager and for the clerk who made it. Its
// anchor is the same trigram match on the plain table's FTS5 index, the row decoded.
#include "bench/support/orders_tab_store.h"
#include "common/lists/animated_item_list_view.h"
#include "core/localization/label_translation.h"
#include "core/stores/local_preferences.h"
#include "features/auth/utils/current_user.h"
#include "features/orders/list/orders_list_controller.h"
#include "features/orders/list/pages/orders_page.h"
#include "features/orders/list/widgets/orders_vyrel_list_body.h"
#include "ui/theme/app_font_loader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace features;
using namespace features::orders;

namespace {

constexpr int kOrders = 5000;

// Customers repeat every 50 orders, so a query of a name finds 100 of them.
QString customerOf(int i)
{
    static const QStringList names{QStringLiteral("Kaya Tarım"), QStringLiteral("Yıldız Otel"), QStringLiteral("Özkan Gıda"),
                                   QStringLiteral("Demirtaş Yapı"), QStringLiteral("Aras Enerji")};
    return names.at(i % names.size()) + QStringLiteral(" %1").arg(i % 50);
}

Order benchOrder(int i)
{
    Order o;
    o.id = QStringLiteral("order-%1").arg(i, 5, 10, QLatin1Char('0'));
    o.sourceOfferId = QStringLiteral("offer-%1").arg(i / 2);
    o.sourceOfferNumber = QString::number(0x18C0000000LL + i / 2, 16).toUpper();
    o.customerTitle = customerOf(i);
    o.city = i % 3 ? QStringLiteral("İstanbul") : QStringLiteral("İzmir");
    o.contactName = QStringLiteral("Contact %1").arg(i);
    o.contactPhone = QStringLiteral("+90532%1").arg(1000000 + i);
    o.material = QStringLiteral("Galvaniz Sac");
    o.volume = 10 + i % 40;
    o.createdAt = cloud::Timestamp::fromMillisecondsSinceEpoch(1'700'000'000'000LL - qint64(i) * 3'600'000);
    o.createdByUserId = QStringLiteral("u1");
    if (i % 4 != 0) {
        o.status = OrderStatus::approved;
        o.workOrderNumber = 3000 + (kOrders - i);
        o.productionStageSnapshot = {QStringLiteral("Kesim"), QStringLiteral("Kaynak"), QStringLiteral("Test")};
    }
    return o;
}

void typeKey(QWidget *field, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
}

// Records every iteration's time and reports the median and the 99th percentile.
class KeystrokeTimes {
public:
    void add(std::chrono::nanoseconds time) { times_.push_back(std::chrono::duration<double, std::milli>(time).count()); }
    void report(benchmark::State &state)
    {
        if (times_.empty())
            return;
        std::sort(times_.begin(), times_.end());
        const auto at = [&](double q) { return times_[std::min(times_.size() - 1, size_t(q * double(times_.size())))]; };
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
    }

private:
    std::vector<double> times_;
};

// "kaya" and back to "kay": each keystroke adds or removes one character. "kay" finds the 1,000
// orders of Kaya Tarım, "kaya" the same ones: the list keeps its rows and redraws the first
// screen.
void BM_OrdersSearchKeystroke(benchmark::State &state)
{
    OrdersListController::resetInstanceForTesting();
    QList<Order> orders;
    for (int i = 0; i < kOrders; ++i)
        orders.append(benchOrder(i));
    OrdersListController::instance().setOrdersForTesting(orders);
    OrdersListController::instance().setSearchQuery(QStringLiteral("kay"));

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new OrdersPage;
    layout->addWidget(page);
    window.resize(1280, 720);
    window.show();
    QCoreApplication::processEvents();
    window.repaint();
    // The list places its 1,000 rows a few per frame; the user types into the list once it is
    // there, so the keystrokes are timed from then on.
    auto *list = static_cast<AnimatedItemListView *>(page->body()->list());
    QElapsedTimer filling;
    filling.start();
    while ((list->rowCount() != 1000 || list->visibleRowCount() != 1000) && filling.elapsed() < 120000) {
        QCoreApplication::processEvents();
        QThread::msleep(4);
    }
    window.repaint();
    auto *field = page->findChild<QLineEdit *>();
    if (!field) {
        state.SkipWithError("the search field is missing");
        return;
    }
    field->setFocus();
    field->setCursorPosition(field->text().size());

    KeystrokeTimes times;
    bool add = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (add)
            typeKey(field, Qt::Key_A, QStringLiteral("a"));
        else
            typeKey(field, Qt::Key_Backspace, QString());
        add = !add;
        QCoreApplication::processEvents();
        window.repaint();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        times.add(elapsed);
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    times.report(state);
    if (OrdersListController::instance().filteredOrders().size() != 1000)
        state.SkipWithError("the search did not find the expected orders");
    OrdersListController::resetInstanceForTesting();
}
BENCHMARK(BM_OrdersSearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);

// The anchor: the same keystrokes over a QListWidget of the 5,000 customer lines.
void BM_PlainListSearchKeystroke(benchmark::State &state)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(QStringLiteral("kay"));
    auto *list = new QListWidget;
    for (int i = 0; i < kOrders; ++i)
        list->addItem(customerOf(i) + QStringLiteral(" · ") + benchOrder(i).sourceOfferNumber);
    layout->addWidget(field);
    layout->addWidget(list);
    QObject::connect(field, &QLineEdit::textChanged, list, [list](const QString &text) {
        const QString query = text.trimmed().toLower();
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setHidden(!list->item(i)->text().toLower().contains(query));
    });
    window.resize(1280, 720);
    window.show();
    QCoreApplication::processEvents();
    window.repaint();
    field->setFocus();
    field->setCursorPosition(field->text().size());

    KeystrokeTimes times;
    bool add = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (add)
            typeKey(field, Qt::Key_A, QStringLiteral("a"));
        else
            typeKey(field, Qt::Key_Backspace, QString());
        add = !add;
        QCoreApplication::processEvents();
        window.repaint();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        times.add(elapsed);
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    times.report(state);
}
BENCHMARK(BM_PlainListSearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OrdersTab_SearchOne(benchmark::State &state)
{
    using namespace ordersbench;
    const Viewer &viewer = state.range(0) == 0 ? kManager : kClerk;
    const OrderListQuery query{features::orders::OrderListStatusFilterSelection(), kSearch};
    bench::searchOneInTurn<Order>(state, store().files.anchor, QStringLiteral("order"), viewer, decodeRows,
                                  [&] { return tab(viewer, query)->first(); }, "orders", store().orders);
}
BENCHMARK(BM_OrdersTab_SearchOne)->ArgName("member")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    AppFontLoader::ensureLoaded();
    QTemporaryDir preferences;
    LocalPreferences::resetInstanceForTesting(preferences.path());
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    auth::CurrentUser::setForTesting(auth::AppUser(QStringLiteral("u1"), QStringLiteral("Ada"), QStringLiteral("ada@example.org")).withIsManager(true));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
