/*
 * Renders the reporting page to PNG files, one per kind of user and theme, instead of checking
 * behaviour. The fixture's fake reports are filled for six months, then each round sets the
 * current user, rebuilds the page in a new window and grabs its navigator. A final round repeats
 * this with no figures. The output folder comes from an environment variable and must be set.
 */
#include "tests/features/reporting/ui/reporting_page_fixture.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>

using namespace reportingtest;

// The reports tab of a manager, an operations user and a sales user, a period without figures
// and a refused user, in light and dark, for docs/screenshots/.
class ReportingScreenshots : public ReportingPageFixture {
protected:
    void capture(const QString &name, bool dark, QSize size = QSize(1100, 2800))
    {
        // The theme is set before the page is built, so the new widgets are created under it. The
        // old window goes first, and page_ is cleared with it so that no stale pointer remains.
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        window_.reset();
        page_ = nullptr;
        showPage(size);
        // The condition never holds, so this waits out its full limit of 400 and acts as a plain
        // pause before the last redraw.
        testsupport::waitUntil([] { return false; }, 400);
        settle();
        window_->navigator->grab().save(QDir(dir_).filePath(name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"))
                                                            + QStringLiteral(".png")));
    }

    // Covers the current month and the five before it, the same six periods the fake's loadTrend
    // asks for, so no trend point is empty. Counts are truncated when decoded: at 0.8 the 8 offers
    // become 6.4 and read as 6.
    void fillSixPeriods()
    {
        ReportingPeriod p = ReportingController::currentPeriod(ReportingPeriodType::month);
        const double scales[] = {1, 0.8, 1.3, 0.6, 1.1, 0.9};
        for (double scale : scales) {
            reports.summaries.insert(p.key, fullSummary(scale));
            p = ReportingPeriodResolver::previous(p);
        }
    }

    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(ReportingScreenshots, Capture)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    fillSixPeriods();
    for (bool dark : {false, true}) {
        // The user must be in place before capture(), which builds the page.
        auth::CurrentUser::setForTesting(manager());
        capture(QStringLiteral("reporting-manager"), dark);
        auth::CurrentUser::setForTesting(user(QStringLiteral("workshop")).withEnterProductionStages(true));
        capture(QStringLiteral("reporting-operations"), dark, QSize(1100, 700));
        auth::CurrentUser::setForTesting(user(QStringLiteral("sales")).withCreateQuotes(true));
        capture(QStringLiteral("reporting-sales"), dark, QSize(1100, 1700));
        auth::CurrentUser::setForTesting(user(QStringLiteral("nobody")));
        capture(QStringLiteral("reporting-access-denied"), dark, QSize(1100, 700));
    }
    // Without stored summaries each lookup answers ReportingSummary::empty(). The manager is set
    // again because the loop above ended with the user who has no permissions.
    reports.summaries.clear();
    auth::CurrentUser::setForTesting(manager());
    for (bool dark : {false, true})
        capture(QStringLiteral("reporting-no-data"), dark, QSize(1100, 700));
}
