/*
 * Shared ground for the reporting UI tests: builders for summaries and users, a fake source of
 * reports and a fixture that shows the real page on it. The controller calls the fake's loaders,
 * which answer from a map by period key, or wait when holdLoads is set until the test calls
 * release(). SetUp installs process-wide state such as the language, controller, current user and
 * error sink, and TearDown takes it back. Tests fill the reports, call showPage() and then
 * settle() after each change.
 */
#pragma once

#include "common/dashboard/app_period_nav.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/completer.h"
#include "core/utils/detached_task.h"
#include "features/auth/utils/current_user.h"
#include "features/parameters/widgets/price_currency_toggle.h"
#include "features/reporting/controllers/reporting_controller.h"
#include "features/reporting/domain/reporting_summary.h"
#include "features/reporting/pages/reporting_page.h"
#include "features/reporting/domain/reporting_period_resolver.h"
#include "features/reporting/widgets/reporting_current_period_button.h"
#include "features/reporting/widgets/reporting_period_selector.h"
#include "features/reporting/widgets/reporting_views.h"
#include "tests/common/widget_test_support.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHash>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <memory>

using namespace features;
using namespace features::reporting;

namespace reportingtest {

// A summary as the page gets it from a rollup document: decoded from the document's fields.
inline ReportingSummary summaryOf(std::initializer_list<std::pair<const char *, double>> fields)
{
    // All values go in as doubles, so counts are truncated when decoded, and a field left out
    // behaves as one the rollup lacks.
    cloud::MapValue data;
    for (const auto &[name, value] : fields)
        data[QString::fromLatin1(name)] = value;
    return ReportingSummary::fromFirestore(data);
}

// Offers, orders, production, revenue and costs: something for every card.
inline ReportingSummary fullSummary(double scale = 1)
{
    // At scale 1 the parts add up: 3 + 5 = 8 offers, 60 + 100 = 160 m³, and costs of 36000 + 12000
    // + 8000 + 4000 = 60000. At other scales counts are truncated one by one and may not: at 0.8
    // the orders read 3, but stainless and galvanized read 0 and 2.
    return summaryOf({{"offersCount", 8 * scale},
                      {"offersTotalVolumeM3", 160 * scale},
                      {"offersStainlessCount", 3 * scale},
                      {"offersStainlessVolumeM3", 60 * scale},
                      {"offersGalvanizedCount", 5 * scale},
                      {"offersGalvanizedVolumeM3", 100 * scale},
                      {"ordersCount", 4 * scale},
                      {"ordersTotalVolumeM3", 72 * scale},
                      {"ordersStainlessCount", 1 * scale},
                      {"ordersStainlessVolumeM3", 12 * scale},
                      {"ordersGalvanizedCount", 3 * scale},
                      {"ordersGalvanizedVolumeM3", 60 * scale},
                      {"offersConverted", 3 * scale},
                      {"revenueExclVatTry", 100000 * scale},
                      {"revenueWithCostExclVatTry", 80000 * scale},
                      {"ordersApproved", 4 * scale},
                      {"ordersApprovedWithCost", 2 * scale},
                      {"materialCostTry", 36000 * scale},
                      {"productionLaborCostTry", 12000 * scale},
                      {"assemblyLaborCostTry", 8000 * scale},
                      {"shippingCostTry", 4000 * scale},
                      {"totalCostTry", 60000 * scale},
                      {"ordersProducedCount", 2 * scale},
                      {"ordersProducedVolumeM3", 36 * scale},
                      {"ordersDeliveredCount", 1 * scale},
                      {"ordersDeliveredVolumeM3", 18 * scale}});
}

// The figures by period key, answered at once or held until the test lets a load finish.
class FakeReports {
public:
    QHash<QString, ReportingSummary> summaries;
    // Read once, when a summary load starts; changing it later neither holds nor frees a load
    // under way. Trend loads ignore it.
    bool holdLoads = false;
    // Counted on entry, so held and failing loads are included.
    int summaryLoads = 0;
    QStringList requestedKeys;

    // Shared between the queue and the waiting coroutine, because release() takes it off the queue
    // while the coroutine still has to read fail.
    struct Held {
        QString key;
        core::Completer<void> release;
        bool fail = false;
    };
    std::deque<std::shared_ptr<Held>> held;

    ReportingSummary summaryFor(const ReportingPeriod &period) const
    {
        return summaries.value(period.key, ReportingSummary::empty());
    }

    // The loaders capture this, so the fake must outlive the controller that holds them. A
    // suspended loader also reaches its capture through the stored function object, so held loads
    // have to finish before the controller is replaced.
    ReportingController::Source source()
    {
        ReportingController::Source s;
        s.loadSummary = [this](ReportingPeriod period) -> QCoro::Task<ReportingSummary> {
            ++summaryLoads;
            requestedKeys << period.key;
            std::shared_ptr<Held> wait;
            if (holdLoads) {
                wait = std::make_shared<Held>();
                wait->key = period.key;
                held.push_back(wait);
                co_await wait->release;
            }
            // wait is null for a load that was not held, so only held loads can fail. The summary
            // is looked up after the wait, which lets a test change the figures while a load is
            // pending.
            if (wait && wait->fail)
                throw std::runtime_error("the back end refused the read");
            co_return summaryFor(period);
        };
        s.loadTrend = [this](ReportingPeriod period) -> QCoro::Task<QList<ReportingTrendPoint>> {
            // Starts with the requested period and prepends five earlier ones, giving six points
            // with the oldest first. Periods without a stored summary still get a point, filled
            // with empty().
            QList<ReportingPeriod> periods{period};
            for (int i = 0; i < 5; ++i)
                periods.prepend(ReportingPeriodResolver::previous(periods.first()));
            QList<ReportingTrendPoint> points;
            for (const ReportingPeriod &p : periods)
                points << ReportingTrendPoint{p, summaryFor(p)};
            co_return points;
        };
        return s;
    }

    // Lets the held load of `key` finish (with a failure when asked).
    void release(const QString &key, bool fail = false)
    {
        for (auto it = held.begin(); it != held.end(); ++it) {
            if ((*it)->key != key)
                continue;
            // The entry is copied and erased before complete(), since the resumed coroutine may
            // start another load that pushes to held and invalidates the iterator. fail is set
            // first because the coroutine reads it as soon as it runs on. If several loads wait
            // for one key, the oldest goes first.
            std::shared_ptr<Held> h = *it;
            held.erase(it);
            h->fail = fail;
            h->release.complete();
            return;
        }
        ADD_FAILURE() << "no held load for " << key.toStdString();
    }
};

// A user without permissions; tests add them through the with… calls. The address is derived from
// the id, so different ids give different addresses.
inline auth::AppUser user(const QString &id)
{
    return auth::AppUser(id, QStringLiteral("Deniz Kaya"), id + QStringLiteral("@firm.test"));
}

// The reporting controller on fake figures and the reporting tab in a window with a navigator.
class ReportingPageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The theme follows the settings' language once it exists; that comes first here.
        (void)VyrelThemeScope::instance();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        // The fake source goes in before a test can reach the controller, so no load runs against
        // a real one.
        ReportingController::resetInstanceForTesting(reports.source());
        ReportingViews::install({[](PriceCurrency selected, std::function<void(PriceCurrency)> onChanged) -> QWidget * {
            return new features::parameters::PriceCurrencyToggle(selected, std::move(onChanged));
        }});
        // Errors that escape detached tasks are counted, so a test can assert on them.
        DetachedTask::setUncaughtErrorSink([this](std::exception_ptr) { ++uncaught; });
        auth::CurrentUser::setForTesting(manager());
    }
    void TearDown() override
    {
        // The order matters: the page goes first, so that nothing redraws while loads are
        // released, and the controller last, since the held loads run through its loaders.
        window_.reset();
        // Nothing may stay suspended on a fake that goes with the test.
        while (!reports.held.empty())
            reports.release(reports.held.front()->key);
        ReportingController::resetInstanceForTesting();
        ReportingViews::install({});
        DetachedTask::setUncaughtErrorSink({});
        auth::CurrentUser::setForTesting(std::nullopt);
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    }

    static ReportingController &controller() { return ReportingController::instance(); }

    static auth::AppUser manager() { return user(QStringLiteral("manager")).withIsManager(true); }

    // Replaces page_ and window_; the returned pointer is valid only while that window lives.
    ReportingPage *showPage(QSize size = QSize(1000, 900))
    {
        page_ = new ReportingPage;
        window_ = std::make_unique<NavigatorWindow>(page_, size);
        settle();
        return page_;
    }

    // The page has drawn what the controller holds now.
    void settle()
    {
        // The second call gives events posted during the first a turn.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // There may be no page yet, as when a test loads before showPage().
        if (page_)
            page_->rebuild();
    }

    // A load of the active period that answers at once, and the page redrawn after it.
    void succeedLoad()
    {
        // The loader looks at holdLoads only on entry, so the flag can be restored right after the
        // call without holding this load. Loads already held stay held.
        const bool hold = reports.holdLoads;
        reports.holdLoads = false;
        QCoro::Task<void> load = controller().loadSummary();
        (void)load;
        reports.holdLoads = hold;
        settle();
    }

    QStringList cardNames() const
    {
        // Needs a page from showPage(), as page_ is not checked. Names come in the page's card
        // order, so tests can compare order as well as presence.
        QStringList names;
        for (QWidget *card : page_->cards())
            names << card->objectName();
        return names;
    }

    FakeReports reports;
    int uncaught = 0;
    // Handed to the window and not deleted by the fixture. Code that drops the window during a
    // test should clear it too, because settle() only checks for null.
    ReportingPage *page_ = nullptr;
    std::unique_ptr<NavigatorWindow> window_;
};

} // namespace reportingtest
