/*
 * Runs the plan's sheets as a user would: the reservation form, the link-order sheet, the date
 * picker and the occupancy picker. Each test launches a sheet's show function, finds widgets by
 * object name, clicks or types, and waits until the answer is done before reading it. The answer
 * has two layers: the outer value says that the call finished with a result, and the inner one is
 * empty when the user cancelled. Because the sheets work asynchronously, later steps rely on the
 * waits before them.
 */
#include "features/assembly_plan/widgets/assembly_plan_day_block_note_field.h"
#include "features/assembly_plan/widgets/assembly_plan_link_order_sheet.h"
#include "features/assembly_plan/widgets/assembly_plan_occupancy_picker.h"
#include "features/assembly_plan/widgets/assembly_plan_reservation_form.h"
#include "features/assembly_plan/widgets/assembly_vyrel_date_picker.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_calendar.h"
#include "common/inputs/app_enum_picker_option_item.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/vyrel_button.h"
#include "tests/features/assembly_plan/ui/assembly_plan_ui_fixture.h"

#include <QLabel>

using namespace features::assembly_plan;
using namespace assemblyplanuitest;
using features::orders::Order;

namespace {

using SheetTest = SheetsFixture;

// Only the fields that every type shares are filled; customer, tank and note texts stay unset
// until a test adds them.
AssemblyReservation reservationOf(AssemblyReservationType type)
{
    AssemblyReservation reservation;
    reservation.id = QStringLiteral("r1");
    reservation.reservationDate = QStringLiteral("2026-05-12");
    reservation.type = type;
    reservation.createdByUserId = QStringLiteral("u1");
    return reservation;
}

// Gives the visible type options in the order findChildren meets them, so a comparison with a list
// checks their order too. The type is what follows the first underscore:
// assemblyPlanReservationType_dayBlock gives dayBlock.
QStringList typeOptionNames(QWidget *root)
{
    QStringList names;
    for (AppEnumPickerOptionItem *option : root->findChildren<AppEnumPickerOptionItem *>()) {
        if (option->isVisible())
            names << option->objectName().section(QLatin1Char('_'), 1);
    }
    return names;
}

// The selected options' names; a radio group has one.
QStringList selectedTypes(QWidget *root)
{
    // Returning a list lets a test notice two options selected at once, which a single name would
    // hide.
    QStringList names;
    for (AppEnumPickerOptionItem *option : root->findChildren<AppEnumPickerOptionItem *>()) {
        if (option->isVisible() && option->isSelected())
            names << option->objectName().section(QLatin1Char('_'), 1);
    }
    return names;
}

// Several widgets may carry the same name, for instance with one of them hidden, so one visible
// match is enough. The search covers the descendants of top but not top itself, and Qt counts a
// widget as visible only when its ancestors are shown as well.
bool visibleOnTop(QWidget *top, const QString &name)
{
    for (QWidget *widget : top->findChildren<QWidget *>(name)) {
        if (widget->isVisible())
            return true;
    }
    return false;
}

// A preset counts as highlighted when its button has the primary variant. section() without an end
// keeps everything after the first underscore, so the underscores inside the key survive:
// assemblyPlanDayBlockPreset_assembly_plan_day_block_note_weather gives
// assembly_plan_day_block_note_weather.
QStringList highlightedPresets(QWidget *root)
{
    QStringList keys;
    for (VyrelButton *button : root->findChildren<VyrelButton *>()) {
        if (button->isVisible() && button->objectName().startsWith(QStringLiteral("assemblyPlanDayBlockPreset_"))
            && button->variant() == VyrelButton::Variant::primary)
            keys << button->objectName().section(QLatin1Char('_'), 1);
    }
    return keys;
}

// Pages the calendar to the month of the day with its own buttons and then clicks the day's cell.
// From May 2026 to 3 June 2026 that takes one press of next, since 1 May lies before 1 June and
// the loop stops once the two months are equal.
void clickDay(AssemblyVyrelMonthCalendar *calendar, QDate day)
{
    // The check for an enabled button ends the loop at the edge of the allowed range, where
    // further presses would no longer move the month.
    while (calendar->shownMonth() < QDate(day.year(), day.month(), 1) && calendar->nextButton()->isEnabled())
        QTest::mouseClick(calendar->nextButton(), Qt::LeftButton, {}, calendar->nextButton()->rect().center());
    while (calendar->shownMonth() > QDate(day.year(), day.month(), 1) && calendar->previousButton()->isEnabled())
        QTest::mouseClick(calendar->previousButton(), Qt::LeftButton, {}, calendar->previousButton()->rect().center());
    const QRect cell = calendar->dayRect(day);
    // A fatal assertion needs a function returning void and leaves only this helper; the calling
    // test carries on with the failure recorded.
    ASSERT_FALSE(cell.isEmpty()) << day.toString(Qt::ISODate).toStdString();
    QTest::mouseClick(calendar, Qt::LeftButton, {}, cell.center());
}

} // namespace

// Creating on a day starts on the assignment with the unscheduled orders and no save button; a
// tap on an order answers at once with that order alone.
TEST_F(SheetTest, CreatingOffersEveryTypeAndATapOnAnOrderAssignsIt)
{
    // Two orders are offered so that tapping the second shows that the answer follows the tap and
    // is not simply the first in the list.
    auto answer = launch(showAssemblyPlanReservationForm(page(),
                                                         {unscheduled(QStringLiteral("o1"), QStringLiteral("Kaya Tarım")),
                                                          unscheduled(QStringLiteral("o2"), QStringLiteral("Yıldız Otel"))}));
    auto *form = waitOnTop<AssemblyPlanReservationFormSheet>(QStringLiteral("assemblyPlanReservationForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(typeOptionNames(form), (QStringList{"assemblyDateAssignment", "placeholder", "dayBlock"}));
    EXPECT_EQ(selectedTypes(form), QStringList{"assemblyDateAssignment"});
    EXPECT_EQ(onTop<QLabel>(QStringLiteral("assemblyVyrelSheetTitle"))->text(),
              LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_add_reservation_action")));
    EXPECT_TRUE(visibleOnTop(form, QStringLiteral("assemblyPlanReservationCancel")));
    // The assignment has nothing to save, as a tap on an order finishes the form; only cancel is
    // on view.
    EXPECT_FALSE(visibleOnTop(form, QStringLiteral("assemblyPlanReservationSave")));

    click(QStringLiteral("assemblyPlanUnscheduledOrder_o2"));
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    ASSERT_TRUE(answer->value && answer->value->has_value());
    // Comparing the whole result also checks the fields left alone here: no text may come along
    // with an assignment.
    AssemblyPlanReservationFormResult expected;
    expected.isAssignment = true;
    expected.selectedOrderId = QStringLiteral("o2");
    EXPECT_EQ(**answer->value, expected);
    waitForRoutes(1);
}

// Without unscheduled orders the assignment says so; a placeholder gets its three fields and a
// save that trims each text and gives none for what is only spaces.
TEST_F(SheetTest, APlaceholderSavesTrimmedTextsAndNoneForBlankOnes)
{
    auto answer = launch(showAssemblyPlanReservationForm(page(), {}));
    auto *empty = waitOnTop<QLabel>(QStringLiteral("assemblyPlanUnscheduledOrdersEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), LabelTranslation::translate(QStringLiteral("assembly_plan_link_order_empty")));

    click(QStringLiteral("assemblyPlanReservationType_placeholder"));
    // The form opens on the assignment, which has no save button, so its appearance shows that the
    // switch to the placeholder has taken place and the text fields can be typed into.
    ASSERT_TRUE(waitUntil([&] { return visibleOnTop(topWidget(), QStringLiteral("assemblyPlanReservationSave")); }));
    type(QStringLiteral("assemblyPlanReservationCustomer"), QStringLiteral("  Demirtas Yapi  "));
    type(QStringLiteral("assemblyPlanReservationTankInfo"), QStringLiteral("   "));
    type(QStringLiteral("assemblyPlanReservationNote"), QStringLiteral(" call first"));
    click(QStringLiteral("assemblyPlanReservationSave"));
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    ASSERT_TRUE(answer->value && answer->value->has_value());
    // tankInfoText stays unset in the expected result: three spaces have to come back as no value,
    // which differs from an empty string.
    AssemblyPlanReservationFormResult expected;
    expected.reservationType = AssemblyReservationType::placeholder;
    expected.customerName = QStringLiteral("Demirtas Yapi");
    expected.note = QStringLiteral("call first");
    EXPECT_EQ(**answer->value, expected);
}

// Saving without a single text is allowed and still counts as an answer, unlike a cancelled form.
// The tab in the tank text checks that blank means more than the space character.
TEST_F(SheetTest, AFormOfOnlySpacesGivesNoneForEveryText)
{
    auto answer = launch(showAssemblyPlanReservationForm(page(), {}));
    click(QStringLiteral("assemblyPlanReservationType_placeholder"));
    type(QStringLiteral("assemblyPlanReservationCustomer"), QStringLiteral("  "));
    type(QStringLiteral("assemblyPlanReservationTankInfo"), QStringLiteral(" \t"));
    type(QStringLiteral("assemblyPlanReservationNote"), QStringLiteral("   "));
    click(QStringLiteral("assemblyPlanReservationSave"));
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    ASSERT_TRUE(answer->value && answer->value->has_value());
    const AssemblyPlanReservationFormResult &result = **answer->value;
    EXPECT_EQ(result.reservationType, AssemblyReservationType::placeholder);
    EXPECT_FALSE(result.isAssignment);
    // The four optionals are joined by or, so one of them holding even an empty string fails the
    // check.
    EXPECT_FALSE(result.customerName || result.note || result.tankInfoText || result.selectedOrderId);
}

// Editing a closed day offers only the two reservation types with the day block chosen and the
// reason that matches its note highlighted; the highlight follows typing, trimmed, and a preset
// writes its translation into the note.
TEST_F(SheetTest, EditingADayBlockHighlightsTheMatchingPresetAndFollowsTyping)
{
    AssemblyReservation block = reservationOf(AssemblyReservationType::dayBlock);
    // The note holds the translated text, not the key, so the form has to find the preset by
    // comparing the note with translations.
    block.note = LabelTranslation::translate(QStringLiteral("assembly_plan_day_block_note_weather"));
    // Passing a reservation as the third argument turns the form into an editor for it, and the
    // assignment is then no longer on offer.
    auto answer = launch(showAssemblyPlanReservationForm(page(), {}, block));
    auto *form = waitOnTop<AssemblyPlanReservationFormSheet>(QStringLiteral("assemblyPlanReservationForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(typeOptionNames(form), (QStringList{"placeholder", "dayBlock"}));
    EXPECT_EQ(selectedTypes(form), QStringList{"dayBlock"});
    EXPECT_EQ(onTop<QLabel>(QStringLiteral("assemblyVyrelSheetTitle"))->text(),
              LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_edit_action")));
    EXPECT_EQ(highlightedPresets(form), QStringList{"assembly_plan_day_block_note_weather"});
    // Adding or removing a preset changes this count, so the number here has to move with the
    // list.
    EXPECT_EQ(AssemblyPlanDayBlockNoteField::presetKeys().size(), 7);

    auto *note = waitOnTop<AppLabeledTextField>(QStringLiteral("assemblyPlanReservationNote"));
    ASSERT_TRUE(note);
    // Keys go to the inner editor rather than the labelled field around it. Selecting everything
    // first lets one Backspace empty the note, and an empty note matches no preset.
    note->editor()->setFocus();
    note->editor()->selectAll();
    QTest::keyClick(note->editor(), Qt::Key_Backspace);
    EXPECT_TRUE(highlightedPresets(form).isEmpty());
    const QString holiday = LabelTranslation::translate(QStringLiteral("assembly_plan_day_block_note_holiday"));
    QTest::keyClicks(note->editor(), holiday);
    EXPECT_EQ(highlightedPresets(form), QStringList{"assembly_plan_day_block_note_holiday"});
    // The trailing space is trimmed before the comparison, so the highlight stays.
    QTest::keyClicks(note->editor(), QStringLiteral(" "));
    EXPECT_EQ(highlightedPresets(form), QStringList{"assembly_plan_day_block_note_holiday"});
    // The note now ends in a space and an x. Trimming removes neither, since the space is no
    // longer at the end, and the match is lost.
    QTest::keyClicks(note->editor(), QStringLiteral("x"));
    EXPECT_TRUE(highlightedPresets(form).isEmpty());

    // The note still holds the typed text at this point, so the check on it below shows that a
    // preset replaces the whole note and does not add to it.
    click(QStringLiteral("assemblyPlanDayBlockPreset_assembly_plan_day_block_note_no_logistics"));
    const QString noLogistics = LabelTranslation::translate(QStringLiteral("assembly_plan_day_block_note_no_logistics"));
    ASSERT_TRUE(waitUntil([&] { return highlightedPresets(form) == QStringList{"assembly_plan_day_block_note_no_logistics"}; }));
    EXPECT_EQ(note->text(), noLogistics);

    click(QStringLiteral("assemblyPlanReservationSave"));
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    ASSERT_TRUE(answer->value && answer->value->has_value());
    EXPECT_EQ((*answer->value)->reservationType, AssemblyReservationType::dayBlock);
    // The result carries the translated text as the note; which preset was pressed is not part of
    // it.
    EXPECT_EQ((*answer->value)->note, noLogistics);
}

// A placeholder switched to a day block still hands back its customer and tank texts: what a
// day block keeps of them is the store's decision.
TEST_F(SheetTest, APlaceholderTurnedIntoADayBlockStillReturnsItsTexts)
{
    AssemblyReservation placeholder = reservationOf(AssemblyReservationType::placeholder);
    placeholder.customerName = QStringLiteral("Aras Enerji");
    placeholder.tankInfoText = QStringLiteral("20 m³");
    auto answer = launch(showAssemblyPlanReservationForm(page(), {}, placeholder));
    // The field already shows the customer of the reservation, which proves that the texts were
    // loaded before the type changes.
    auto *customer = waitOnTop<AppLabeledTextField>(QStringLiteral("assemblyPlanReservationCustomer"));
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->text(), QStringLiteral("Aras Enerji"));
    click(QStringLiteral("assemblyPlanReservationType_dayBlock"));
    // The note field of the day block appears only after the switch, and the presets clicked next
    // belong to it.
    ASSERT_TRUE(waitUntil([&] { return visibleOnTop(topWidget(), QStringLiteral("assemblyPlanDayBlockNoteField")); }));
    click(QStringLiteral("assemblyPlanDayBlockPreset_assembly_plan_day_block_note_holiday"));
    click(QStringLiteral("assemblyPlanReservationSave"));
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    ASSERT_TRUE(answer->value && answer->value->has_value());
    // The type and the note come from the new choice, while customer and tank keep the values the
    // placeholder came with, although neither was touched after the switch. A form that cleared
    // them on a change of type would fail here.
    const AssemblyPlanReservationFormResult &result = **answer->value;
    EXPECT_EQ(result.reservationType, AssemblyReservationType::dayBlock);
    EXPECT_EQ(result.customerName, QStringLiteral("Aras Enerji"));
    EXPECT_EQ(result.tankInfoText, QStringLiteral("20 m³"));
    EXPECT_EQ(result.note, LabelTranslation::translate(QStringLiteral("assembly_plan_day_block_note_holiday")));
}

// A cancelled form still completes its call: the outer value is there and the inner one is empty.
// Waiting for done alone would not tell a cancel from a save.
TEST_F(SheetTest, CancellingTheFormAnswersNothing)
{
    auto answer = launch(showAssemblyPlanReservationForm(page(), {unscheduled(QStringLiteral("o1"), QStringLiteral("Kaya"))}));
    click(QStringLiteral("assemblyPlanReservationCancel"));
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    ASSERT_TRUE(answer->value);
    EXPECT_FALSE(answer->value->has_value());
}

// The volume reads with one decimal and a point in every language; a tap picks the order.
TEST_F(SheetTest, TheLinkOrderSheetShowsVolumesWithAPointAndPicksTheTappedOrder)
{
    // Turkish and German write decimals with a comma, so they would give 12,3 if the number
    // followed the language. EXPECT keeps the loop going after a mismatch, so the language is
    // still set back below.
    for (const QString &language : {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")}) {
        LabelTranslation::setCurrentLanguage(language);
        EXPECT_EQ(AssemblyPlanLinkOrderSheet::volumeText(12.345), QStringLiteral("12.3")) << language.toStdString();
    }
    // The current language is set through a static call and outlasts the loop, which ends on
    // German; English is put back before a sheet reads its labels.
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    auto answer = launch(showAssemblyPlanLinkOrderSheet(page(),
                                                        {unscheduled(QStringLiteral("o1"), QStringLiteral("Kaya Tarım"), 12.345),
                                                         unscheduled(QStringLiteral("o2"), QStringLiteral("Yıldız Otel"), 4)}));
    auto *sheet = waitOnTop<QWidget>(QStringLiteral("assemblyPlanLinkOrderSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(onTop<QLabel>(QStringLiteral("assemblyVyrelSheetTitle"))->text(),
              LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_link_order_title")));
    // The tap alone answers, without a confirm step, and what comes back is the order itself,
    // whose id is read below.
    click(QStringLiteral("assemblyPlanLinkOrder_o1"));
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    ASSERT_TRUE(answer->value && answer->value->has_value());
    EXPECT_EQ((*answer->value)->id, QStringLiteral("o1"));

    // The second sheet is launched only after the first has answered. With no orders it shows a
    // label in place of the list, and cancel gives an empty inner value.
    auto none = launch(showAssemblyPlanLinkOrderSheet(page(), {}));
    auto *empty = waitOnTop<QLabel>(QStringLiteral("assemblyPlanLinkOrderEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), LabelTranslation::translate(QStringLiteral("assembly_plan_link_order_empty")));
    click(QStringLiteral("assemblyPlanLinkOrderCancel"));
    ASSERT_TRUE(waitUntil([&] { return none->done; }));
    ASSERT_TRUE(none->value);
    EXPECT_FALSE(none->value->has_value());
}

// An instant late in the evening UTC is already the next day in Istanbul, and that is the day
// the picker opens on; it keeps one day chosen and answers with the chosen day.
TEST_F(SheetTest, TheDatePickerOpensOnTheIstanbulDayAndAnswersTheChosenDay)
{
    // With Istanbul three hours ahead, 22:30 UTC on 11 May is 01:30 on 12 May there. A picker that
    // took the UTC date would open on the 11th.
    const QDateTime lateEvening(QDate(2026, 5, 11), QTime(22, 30), Qt::UTC);
    auto answer = launch(showAssemblyVyrelDatePicker(page(), lateEvening, QStringLiteral("Set date")));
    auto *sheet = waitOnTop<AssemblyVyrelDatePickerSheet>(QStringLiteral("assemblyVyrelDatePicker"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->selectedDay(), QDate(2026, 5, 12));
    // The shown month is given as its first day, which is the form clickDay compares against.
    EXPECT_EQ(sheet->calendar()->shownMonth(), QDate(2026, 5, 1));
    EXPECT_EQ(onTop<QLabel>(QStringLiteral("assemblyVyrelSheetTitle"))->text(), QStringLiteral("Set date"));

    // Pressing the chosen day again leaves it chosen; Enter on a focused day chooses that one.
    clickDay(sheet->calendar(), QDate(2026, 5, 12));
    EXPECT_EQ(sheet->calendar()->selectedDays(), QList<QDate>{QDate(2026, 5, 12)});
    // The day lies in the next month, so clickDay pages forward first. The old day has to leave
    // the selection, since the picker holds one day at a time.
    clickDay(sheet->calendar(), QDate(2026, 6, 3));
    EXPECT_EQ(sheet->calendar()->selectedDays(), QList<QDate>{QDate(2026, 6, 3)});
    sheet->calendar()->setFocus();
    // The click left the keyboard position on 3 June, so Right moves to the 4th and Return chooses
    // it.
    QTest::keyClick(sheet->calendar(), Qt::Key_Right);
    QTest::keyClick(sheet->calendar(), Qt::Key_Return);
    EXPECT_EQ(sheet->selectedDay(), QDate(2026, 6, 4));

    click(QStringLiteral("assemblyVyrelDatePickerConfirm"));
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    ASSERT_TRUE(answer->value && answer->value->has_value());
    EXPECT_EQ(**answer->value, QDate(2026, 6, 4));
}

// No day before 1 January 2000 nor after 1 January 2100 can be reached or chosen.
TEST_F(SheetTest, TheDatePickerKeepsToItsBounds)
{
    // Noon UTC is 15:00 in Istanbul, so both zones agree on 10 January. The day is close enough to
    // the lower bound for two weeks back to cross it.
    auto answer = launch(showAssemblyVyrelDatePicker(page(), QDateTime(QDate(2000, 1, 10), QTime(12, 0), Qt::UTC),
                                                     QStringLiteral("Set date")));
    auto *sheet = waitOnTop<AssemblyVyrelDatePickerSheet>(QStringLiteral("assemblyVyrelDatePicker"));
    ASSERT_TRUE(sheet);
    AssemblyVyrelMonthCalendar *calendar = sheet->calendar();
    // December 1999 holds no allowed day, so there is no way back from the first month.
    EXPECT_FALSE(calendar->previousButton()->isEnabled());
    // Both bounds are themselves allowed: 1 January 2000 here and 1 January 2100 further down.
    EXPECT_TRUE(calendar->isDayEnabled(QDate(2000, 1, 1)));
    EXPECT_FALSE(calendar->isDayEnabled(QDate(1999, 12, 31)));
    calendar->setFocus();
    // The first Up goes from 10 to 3 January. The second would reach 27 December 1999, so the
    // position stays on the 3rd, and Return chooses that.
    QTest::keyClick(calendar, Qt::Key_Up);
    QTest::keyClick(calendar, Qt::Key_Up);
    QTest::keyClick(calendar, Qt::Key_Return);
    EXPECT_EQ(sheet->selectedDay(), QDate(2000, 1, 3)); // 10 January, a week back; a second week would leave the range

    // Jumping straight to the month saves the 1200 presses of next that a hundred years would
    // take.
    calendar->showMonth(QDate(2100, 1, 1));
    EXPECT_FALSE(calendar->nextButton()->isEnabled());
    EXPECT_TRUE(calendar->isDayEnabled(QDate(2100, 1, 1)));
    EXPECT_FALSE(calendar->isDayEnabled(QDate(2100, 1, 2)));
    // The cell of 2 January is there to be clicked but disabled, so the choice made by keyboard in
    // 2000 has to remain.
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->dayRect(QDate(2100, 1, 2)).center());
    EXPECT_EQ(sheet->selectedDay(), QDate(2000, 1, 3));
    clickDay(calendar, QDate(2100, 1, 1));
    EXPECT_EQ(sheet->selectedDay(), QDate(2100, 1, 1));

    // A valid day is chosen at this point, and cancel still has to answer without it.
    click(QStringLiteral("assemblyVyrelDatePickerCancel"));
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    ASSERT_TRUE(answer->value);
    EXPECT_FALSE(answer->value->has_value());
}

// One chosen day cannot be let go; fourteen take no fifteenth; confirm answers in date order.
TEST_F(SheetTest, TheOccupancyPickerKeepsOneToFourteenDaysAndAnswersThemInOrder)
{
    auto answer = launch(showAssemblyPlanOccupancyPicker(page(), {QStringLiteral("2026-05-20")}, QStringLiteral("Days")));
    auto *sheet = waitOnTop<AssemblyPlanOccupancyPickerSheet>(QStringLiteral("assemblyPlanOccupancyPicker"));
    ASSERT_TRUE(sheet);
    AssemblyVyrelMonthCalendar *calendar = sheet->calendar();
    auto *count = onTop<QLabel>(QStringLiteral("assemblyPlanOccupancyCount"));
    ASSERT_TRUE(count);
    EXPECT_TRUE(count->text().contains(QStringLiteral("1")));
    EXPECT_TRUE(onTop<QLabel>(QStringLiteral("assemblyPlanOccupancyHint"))->text().contains(QStringLiteral("14")));

    // The only chosen day is pressed again. Letting it go would leave none, so the press changes
    // nothing.
    clickDay(calendar, QDate(2026, 5, 20));
    EXPECT_EQ(sheet->selectedKeys(), QStringList{"2026-05-20"});

    // Earlier days picked after later ones still come back sorted.
    for (int day = 19; day >= 7; --day)
        clickDay(calendar, QDate(2026, 5, day));
    // The first day and the thirteen from 19 down to 7 May make fourteen.
    EXPECT_EQ(sheet->selectedKeys().size(), 14);
    EXPECT_TRUE(count->text().contains(QStringLiteral("14")));
    // At the limit a day not yet chosen is disabled, while chosen ones can still be pressed to let
    // them go, as 7 May shows below.
    EXPECT_FALSE(calendar->isDayEnabled(QDate(2026, 5, 21)));
    clickDay(calendar, QDate(2026, 5, 21));
    EXPECT_EQ(sheet->selectedKeys().size(), 14);
    // The size alone would not notice 21 May taking the place of another day, so its absence is
    // checked as well.
    EXPECT_FALSE(sheet->selectedKeys().contains(QStringLiteral("2026-05-21")));
    // A chosen day may go while there are others, which frees a place.
    clickDay(calendar, QDate(2026, 5, 7));
    // Dropping 7 May left thirteen days, so 2 June fits and brings the count back to fourteen,
    // this time across two months.
    clickDay(calendar, QDate(2026, 6, 2));
    EXPECT_EQ(sheet->selectedKeys().size(), 14);

    click(QStringLiteral("assemblyPlanOccupancyConfirm"));
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    ASSERT_TRUE(answer->value && answer->value->has_value());
    // 8 to 20 May are thirteen days and 2 June is the fourteenth. The padding to two digits turns
    // 8 into 2026-05-08, the same form as the picker's keys.
    QStringList expected;
    for (int day = 8; day <= 20; ++day)
        expected << QStringLiteral("2026-05-%1").arg(day, 2, 10, QLatin1Char('0'));
    expected << QStringLiteral("2026-06-02");
    EXPECT_EQ(**answer->value, expected);
}

// The sheet opens with two days and gets a third before the cancel, so neither the original days
// nor the changed selection may come back.
TEST_F(SheetTest, CancellingTheOccupancyPickerAnswersNothing)
{
    auto answer = launch(showAssemblyPlanOccupancyPicker(page(), {QStringLiteral("2026-05-20"), QStringLiteral("2026-05-21")},
                                                         QStringLiteral("Days")));
    auto *sheet = waitOnTop<AssemblyPlanOccupancyPickerSheet>(QStringLiteral("assemblyPlanOccupancyPicker"));
    ASSERT_TRUE(sheet);
    clickDay(sheet->calendar(), QDate(2026, 5, 22));
    click(QStringLiteral("assemblyPlanOccupancyCancel"));
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    ASSERT_TRUE(answer->value);
    EXPECT_FALSE(answer->value->has_value());
}
