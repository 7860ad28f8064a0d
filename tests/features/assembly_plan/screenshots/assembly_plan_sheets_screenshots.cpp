/*
 * Puts the plan's sheets on screen one at a time and saves a picture of each, first in the light
 * theme and then in the dark one. For each sheet, open() builds a fresh window under the chosen
 * theme, launch() starts the sheet's flow, waitOnTop() holds until the sheet is shown, and save()
 * grabs the navigator into a PNG. The target directory comes from an environment variable.
 */
#include "app/assembly_plan_order_links.h"
#include "features/assembly_plan/widgets/assembly_plan_occupancy_picker.h"
#include "features/assembly_plan/widgets/assembly_plan_reservation_form.h"
#include "tests/features/assembly_plan/ui/assembly_plan_ui_fixture.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>

using namespace features::assembly_plan;
using namespace assemblyplanuitest;
using features::orders::Order;

// The reservation form (a new entry offering two unscheduled orders, and a closed day's reasons)
// and the multi-day picker, light and dark, for docs/screenshots/.
class AssemblyPlanSheetsScreenshots : public SheetsFixture {
protected:
    void SetUp() override
    {
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    }

    void open(bool dark)
    {
        // The old window goes before the theme changes, so no widget of the last sheet lives
        // through the switch.
        window_.reset();
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        window_ = std::make_unique<NavigatorWindow>(new QLabel, QSize(1280, 900));
    }

    void save(const QString &name, bool dark)
    {
        // The sheet's entrance settles before the picture is taken.
        testsupport::waitUntil([] { return false; }, 600);
        // The theme becomes a suffix: "assembly-plan-multi-day-picker" with dark set is saved as
        // "assembly-plan-multi-day-picker-dark.png".
        window_->navigator->grab().save(
            QDir(dir_).filePath(name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    }

    static QList<Order> offered()
    {
        Order numbered = unscheduled(QStringLiteral("o1"), QStringLiteral("Demirtaş Yapı İnşaat Taahhüt Ltd. Şti."), 25);
        numbered.workOrderNumber = 3012;
        numbered.isOfficial = true;
        Order stainless = unscheduled(QStringLiteral("o2"), QStringLiteral("Yıldız Otel"), 6.48);
        stainless.isStainless = true;
        stainless.material = QStringLiteral("Paslanmaz AISI 304");
        return {numbered, stainless};
    }

    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(AssemblyPlanSheetsScreenshots, Capture)
{
    // QDir takes an empty path as the working directory, so without this check the pictures would
    // land there.
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    app::AssemblyPlanOrderLinks::install();
    for (bool dark : {false, true}) {
        open(dark);
        // Nobody answers the sheet; the next open() replaces the window while the sheet is still
        // on it.
        auto form = launch(showAssemblyPlanReservationForm(page(), offered()));
        waitOnTop<QWidget>(QStringLiteral("assemblyPlanReservationForm"));
        save(QStringLiteral("assembly-plan-reservation-form"), dark);

        open(dark);
        AssemblyReservation block;
        block.id = QStringLiteral("r1");
        block.reservationDate = QStringLiteral("2026-12-18");
        block.type = AssemblyReservationType::dayBlock;
        block.note = LabelTranslation::translate(QStringLiteral("assembly_plan_day_block_note_weather"));
        auto edit = launch(showAssemblyPlanReservationForm(page(), {}, block));
        // Waits for the note field instead of the form, so the day block's own fields are in the
        // picture.
        waitOnTop<QWidget>(QStringLiteral("assemblyPlanDayBlockNoteField"));
        save(QStringLiteral("assembly-plan-reservation-form-day-block"), dark);

        open(dark);
        // The 14th to the 16th run on and the 21st stands apart, so the picker shows a selection
        // with a gap.
        auto days = launch(showAssemblyPlanOccupancyPicker(
            page(), {QStringLiteral("2026-12-14"), QStringLiteral("2026-12-15"), QStringLiteral("2026-12-16"), QStringLiteral("2026-12-21")},
            LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_edit_assembly_days_action"))));
        waitOnTop<QWidget>(QStringLiteral("assemblyPlanOccupancyPicker"));
        save(QStringLiteral("assembly-plan-multi-day-picker"), dark);
    }
    window_.reset();
}
