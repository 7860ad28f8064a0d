/*
 * Captures the parameters page, the payment types and production stages pages and their two editor
 * sheets as PNG files, first in the light theme and then in the dark one. The theme is set before
 * a page is opened, and a sheet is opened from the page captured just before it. The target folder
 * comes from an environment variable, and the test stops at once when that is empty.
 */
#include "features/parameters/pages/parameters_payment_types_page.h"
#include "features/parameters/pages/parameters_production_stages_page.h"
#include "features/parameters/widgets/payment_type_editor_sheet.h"
#include "features/parameters/widgets/production_stage_editor_sheet.h"
#include "tests/features/parameters/ui/parameters_ui_fixture.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>

using namespace parameters_tests;

// The pricing parameter pages and their editor sheets, for the documentation's screenshots.
class ParametersScreenshots : public ParametersUiFixture {
protected:
    template <class Page>
    Page *openFresh(QSize size)
    {
        // The old window goes first and the host pointer is cleared with it, so that nothing
        // refers to the previous page while a new host of the wanted size is built.
        window.reset();
        host = nullptr;
        showHost(size);
        return openPage<Page>();
    }

    // The condition waited for is never true, so the wait runs its full length. The grab takes the
    // widget's whole window, which may show more than the widget passed in.
    void save(QWidget *widget, const QString &name)
    {
        // The route's slide and the fields' focus rings settle first.
        testsupport::waitUntil([] { return false; }, 500);
        widget->window()->grab().save(QDir(dir_).filePath(name + QStringLiteral(".png")));
    }

    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(ParametersScreenshots, Capture)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    signIn(QStringLiteral("manager@firm.test"));
    // A firm with a few payment types of its own.
    QList<PaymentTypeConfig> types = AppSettings::instance().paymentTypes();
    // The two additions cover a surcharge-like positive rate and a negative one, 6.5 and -2, and
    // are appended so the existing types stay in the list.
    types << PaymentTypeConfig(QStringLiteral("Card, 6 instalments"), 6.5) << PaymentTypeConfig(QStringLiteral("Wire transfer"), -2);
    valueOf(AppSettings::instance().setPaymentTypes(types));

    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        save(openFresh<ParametersPage>(QSize(900, 1260)), QStringLiteral("parameters-page-") + theme);

        auto *payments = openFresh<ParametersPaymentTypesPage>(QSize(900, 760));
        save(payments, QStringLiteral("parameters-payment-types-") + theme);
        payments->editPaymentType(3);
        save(waitFor<PaymentTypeEditorSheet>(), QStringLiteral("parameters-payment-type-editor-") + theme);

        auto *stages = openFresh<ParametersProductionStagesPage>(QSize(900, 900));
        save(stages, QStringLiteral("parameters-production-stages-") + theme);
        stages->editProductionStage(0);
        save(waitFor<ProductionStageEditorSheet>(), QStringLiteral("parameters-production-stage-editor-") + theme);
    }
    window.reset();
}
