/*
 * Drives the form inputs as a user would, with key presses and mouse clicks, and reads back their
 * text, error state and reported values. The text field and text area tests work on single
 * widgets, while the picker tests need a NavigatorWindow because the options open as a route above
 * the page. Validation goes through AppFormState, which reaches the fields below the widget it is
 * given. Opening, closing and haptic feedback are polled with waitUntil, since they need not be
 * finished when the triggering call returns.
 */
#include "common/inputs/app_enum_picker_field.h"
#include "common/inputs/app_enum_picker_option_item.h"
#include "common/inputs/app_form_state.h"
#include "common/inputs/app_form_state_validation.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/inputs/app_text_area.h"
#include "common/inputs/form_card_width_limiter.h"
#include "common/inputs/show_app_enum_picker.h"
#include "common/inputs/vyrel_field_frame.h"
#include "common/utils/app_upper_case_text_formatter.h"
#include "common/utils/signed_locale_decimal_input_formatter.h"
#include "common/widgets/app_shake.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_sheet_shrink_wrap_scroll.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "core/localization/label_translation.h"
#include "tests/common/widget_test_support.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace common;

namespace {

TEST(AppLabeledTextField, NumericKeyboardsNeverCorrectSuggestOrLearn)
{
    AppLabeledTextField::Options options;
    // The keyboard type overrides the caller: autocorrect and an autofill hint are both requested
    // here, and the phone field reports neither. Line by line the same options with a text
    // keyboard keep both.
    options.keyboardType = AppKeyboardType::phone;
    options.autocorrect = true;
    options.autofillHints = {"telephoneNumber"};
    AppLabeledTextField phone(options);
    EXPECT_FALSE(phone.effectiveAutocorrect());
    EXPECT_FALSE(phone.effectiveSuggestions());
    EXPECT_FALSE(phone.effectivePersonalizedLearning());
    EXPECT_TRUE(phone.effectiveAutofillHints().isEmpty());
    EXPECT_TRUE(phone.editor()->inputMethodHints() & Qt::ImhNoPredictiveText);

    options.keyboardType = AppKeyboardType::text;
    AppLabeledTextField text(options);
    EXPECT_TRUE(text.effectiveAutocorrect());
    EXPECT_EQ(text.effectiveAutofillHints(), QStringList{"telephoneNumber"});
}

TEST(AppLabeledTextField, PasswordFieldsHintPasswordAndToggleVisibilityUnlessGivenASuffix)
{
    AppLabeledTextField::Options options;
    options.label = "Password";
    options.obscure = true;
    AppLabeledTextField password(options);
    // No hint is set in the options, so "password" comes from the obscure flag alone.
    EXPECT_EQ(password.effectiveAutofillHints(), QStringList{"password"});
    ASSERT_TRUE(password.hasVisibilityToggle());
    EXPECT_EQ(password.editor()->echoMode(), QLineEdit::Password);

    password.show();
    // The toggle sits in the frame's suffix slot. That is why a caller's own suffix, further down,
    // leaves no room for it and hasVisibilityToggle() turns false.
    auto *toggle = password.frame()->suffix();
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(password.editor()->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(password.editor()->echoMode(), QLineEdit::Password);
    // Disabled: the toggle does nothing.
    password.setEnabled(false);
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Password mode was in force before the click, so a toggle that still reacted would show
    // Normal here.
    EXPECT_EQ(password.editor()->echoMode(), QLineEdit::Password);

    auto *own = new QWidget;
    options.suffix = own;
    AppLabeledTextField withSuffix(options);
    EXPECT_FALSE(withSuffix.hasVisibilityToggle());
    EXPECT_EQ(withSuffix.frame()->suffix(), own);
}

TEST(AppLabeledTextField, ErrorsFollowFormModeAndTranslateKeys)
{
    LabelTranslation::setCurrentLanguage("en");
    // Form mode with show-error and no text: an error state without a message.
    AppLabeledTextField::Options form;
    // The validator returns a translation key, not a sentence. With errorsAreTranslationKeys set,
    // "cancel" is shown as "Cancel" in English.
    form.validator = [](const QString &text) -> std::optional<QString> {
        return text.isEmpty() ? std::optional<QString>("cancel") : std::nullopt;
    };
    form.errorsAreTranslationKeys = true;
    form.showError = true;
    AppLabeledTextField forced(form);
    // displayedError() is an optional, and an empty optional never equals a string. The comparison
    // therefore proves that an error is present and that its message is empty.
    EXPECT_EQ(forced.displayedError(), QString());
    EXPECT_TRUE(forced.frame()->hasError());

    // The validator runs only when the form validates, never while typing.
    form.showError = false;
    auto *container = new QWidget;
    // The field is a child of the container, so the form state built on the container can find it,
    // and deleting the container deletes the field too.
    auto *field = new AppLabeledTextField(form, container);
    container->setLayout(new QVBoxLayout);
    container->layout()->addWidget(field);
    container->show();
    EXPECT_FALSE(field->displayedError());
    AppFormState state(container);
    EXPECT_FALSE(state.validate());
    EXPECT_EQ(field->displayedError(), "Cancel");
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), "x");
    // The text is now "x", which the validator would accept, yet the old message stays until the
    // next validate() call clears it.
    EXPECT_EQ(field->displayedError(), "Cancel");
    EXPECT_TRUE(state.validate());
    EXPECT_FALSE(field->displayedError());
    delete container;

    // Without a validator an error text shows by itself, translated when it is a key.
    AppLabeledTextField::Options plain;
    plain.errorText = "cancel";
    plain.errorsAreTranslationKeys = true;
    AppLabeledTextField external(plain);
    EXPECT_EQ(external.displayedError(), "Cancel");
    plain.errorsAreTranslationKeys = false;
    // showError has nothing to show here. Unlike the forced field above, this one has no validator
    // and its error text is empty, so no error state arises.
    plain.showError = true;
    plain.errorText.clear();
    AppLabeledTextField nothing(plain);
    EXPECT_FALSE(nothing.displayedError());
}

TEST(AppLabeledTextField, TypedTextRunsThroughTheFormattersAndReportsChanges)
{
    QStringList changes;
    AppLabeledTextField::Options options;
    options.keyboardType = AppKeyboardType::numberSignedDecimal;
    options.inputFormatters = {std::make_shared<SignedLocaleDecimalInputFormatter>(",", 2, 2)};
    options.onChanged = [&](const QString &text) { changes << text; };
    AppLabeledTextField field(options);
    field.show();
    field.editor()->setFocus();
    // The keys arrive one at a time, so the formatter sees each intermediate text: "12." becomes
    // "12,", and the final 5 is refused as a third fraction digit.
    QTest::keyClicks(field.editor(), "12.345");
    EXPECT_EQ(field.text(), "12,34");
    EXPECT_EQ(field.editor()->cursorPosition(), 5);
    // The callback gets the formatted text, not the raw keys. Only the last entry is compared, so
    // the test does not fix how many reports are made.
    EXPECT_EQ(changes.last(), "12,34");

    // Text set by code is left as it is.
    field.setText("999");
    // "999" has three integer digits, which typing would have cut to "99".
    EXPECT_EQ(field.text(), "999");
}

TEST(AppTextArea, GrowsBetweenItsLineLimitsAndUpperCasesAllCapitals)
{
    AppTextArea::Options options;
    AppTextArea free(options);
    free.resize(300, 200);
    free.show();
    // Without limits in the options an empty area shows four lines, and six lines of text make it
    // grow to six.
    EXPECT_EQ(free.visibleLines(), 4);
    free.setText("1\n2\n3\n4\n5\n6");
    EXPECT_EQ(free.visibleLines(), 6);

    options.minLines = 3;
    options.maxLines = 4;
    AppTextArea bounded(options);
    bounded.resize(300, 200);
    bounded.show();
    EXPECT_EQ(bounded.visibleLines(), 3);
    bounded.setText("1\n2\n3\n4\n5\n6");
    // Empty, the area takes its minimum of 3. Six lines would need 6, but the maximum stops it at
    // 4.
    EXPECT_EQ(bounded.visibleLines(), 4);

    options.capitalization = AppTextCapitalization::characters;
    options.maxLength = 5;
    AppTextArea capitals(options);
    const auto formatters = capitals.resolvedInputFormatters();
    // Only the capitalization adds a formatter. The maximum length does not appear in this list,
    // although it still limits typing below.
    ASSERT_EQ(formatters.size(), 1u);
    EXPECT_TRUE(dynamic_cast<AppUpperCaseTextFormatter *>(formatters.back().get()));
    capitals.show();
    capitals.editor()->setFocus();
    QTest::keyClicks(capitals.editor(), "abcdefg");
    // Seven letters are typed; the length limit keeps the first five and the formatter turns them
    // into capitals.
    EXPECT_EQ(capitals.text(), "ABCDE");
}

TEST(AppEnumPicker, OpensAsASheetAndReportsTheChoiceOrNothingOnCancel)
{
    LabelTranslation::setCurrentLanguage("en");
    QList<QVariant> chosen;
    auto *page = new QWidget;
    auto *field = new AppEnumPickerField(
        "Currency", {"TL", "USD", "EUR"}, "USD", [](const QVariant &v) { return v.toString(); },
        [&](const QVariant &v) { chosen << v; }, page);
    page->setLayout(new QVBoxLayout);
    page->layout()->addWidget(field);
    // The window makes itself active and waits until it is exposed, which the focus and the key
    // press below rely on.
    NavigatorWindow window(page);

    field->box()->setFocus();
    QTest::keyClick(field->box(), Qt::Key_Return);
    // Waiting for all three items, not just the first, makes the indexes used below valid.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return window.navigator->findChildren<AppEnumPickerOptionItem *>().size() == 3;
    }));
    const auto items = window.navigator->findChildren<AppEnumPickerOptionItem *>();
    // The field was created with "USD", the second of the three options, so index 1 must be the
    // marked one.
    EXPECT_TRUE(items.at(1)->isSelected());
    QTest::mouseClick(items.at(2), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return chosen.size() == 1; }));
    EXPECT_EQ(chosen.first(), "EUR");
    // The old items must be gone before the picker is opened again. Otherwise the next wait, which
    // asks only for some item to exist, could be met by leftovers of the first opening.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return window.navigator->findChildren<AppEnumPickerOptionItem *>().isEmpty(); }));

    // Cancel closes without a choice.
    QTest::mouseClick(field->box(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !window.navigator->findChildren<AppEnumPickerOptionItem *>().isEmpty(); }));
    // Any option item will do, as it only serves to name the route that is to be popped.
    AppNavigator::popRouteOf(window.navigator->findChildren<AppEnumPickerOptionItem *>().first());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return window.navigator->findChildren<AppEnumPickerOptionItem *>().isEmpty(); }));
    // The one entry is still the earlier "EUR", so closing the picker reported nothing.
    EXPECT_EQ(chosen.size(), 1);
}

TEST(AppEnumPicker, InsideASheetOpensADialogWithABoundedListAndReportsTheSameValueAgain)
{
    auto *page = new QWidget;
    NavigatorWindow window(page);
    QWidget *inSheet = nullptr;
    AppAdaptiveVyrelSheet::show(page, [&](QWidget *) {
        inSheet = new QWidget;
        inSheet->setMinimumHeight(100);
        return inSheet;
    });
    // The builder fills in inSheet when the sheet is built. The picker chooses its form from the
    // context widget, so that widget must really be in the open sheet first.
    ASSERT_TRUE(testsupport::waitUntil([&] { return inSheet && inSheet->isVisible(); }));

    QList<QVariant> options;
    for (int i = 0; i < 30; ++i)
        options << i;
    QList<QVariant> chosen;
    showAppEnumPicker(inSheet, "Pick", options, 3, [](const QVariant &v) { return v.toString(); },
                      [&](const QVariant &v) { chosen << v; });
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return window.navigator->findChildren<AppEnumPickerOptionItem *>().size() == 30;
    }));
    auto *dialog = qobject_cast<VyrelDialogRoute *>(window.navigator->topRoute());
    ASSERT_TRUE(dialog);
    auto *scroll = window.navigator->findChild<AppSheetShrinkWrapScroll *>("appEnumPickerScroll");
    ASSERT_TRUE(scroll);
    // Thirty options would make a long list, so the height limit is what keeps the dialog bounded
    // and leaves the rest to scrolling.
    EXPECT_LE(scroll->height(), 320);
    const auto items = window.navigator->findChildren<AppEnumPickerOptionItem *>();
    // Option 3 is already the current value. Choosing it must still call back, so the picker may
    // not filter out unchanged choices.
    items.at(3)->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return chosen.size() == 1; }));
    EXPECT_EQ(chosen.first(), 3);

    // No options: nothing opens.
    EXPECT_TRUE(showAppEnumPicker(inSheet, "Empty", {}, {}, {}, {}).isFinished());
}

TEST(AppFormStateValidation, ShakesOnlyWhenTheFormFails)
{
    // The recorder has to be installed before the first validation, because it only counts
    // requests made while it is the haptics platform.
    HapticsRecorder haptics;
    AppLabeledTextField::Options options;
    options.validator = [](const QString &text) -> std::optional<QString> {
        return text.isEmpty() ? std::optional<QString>("required") : std::nullopt;
    };
    auto *form = new QWidget;
    auto *field = new AppLabeledTextField(options, form);
    form->setLayout(new QVBoxLayout);
    form->layout()->addWidget(field);
    // The shake wraps the same widget that the form state is built on, which ties the failing form
    // to the widget that moves.
    AppShake shake(form);
    shake.show();
    AppFormState state(form);

    field->setText("ok");
    EXPECT_TRUE(AppFormStateValidation::validateWithFeedback(state));
    EXPECT_TRUE(haptics.kinds.isEmpty());
    EXPECT_FALSE(shake.isShaking());

    field->setText("");
    EXPECT_FALSE(AppFormStateValidation::validateWithFeedback(state));
    EXPECT_TRUE(shake.isShaking());
    // The shake is already running when the call returns, but the four impacts are waited for,
    // since they may arrive over time.
    ASSERT_TRUE(testsupport::waitUntil([&] { return haptics.count(AppHaptics::Kind::lightImpact) == 4; }));
}

TEST(FormCardWidthLimiter, CapsTheWidthAndCentresAtTheTop)
{
    auto *card = new QWidget;
    card->setMinimumHeight(50);
    FormCardWidthLimiter limiter(card, 520);
    limiter.resize(900, 300);
    limiter.show();
    EXPECT_EQ(card->geometry().width(), 520);
    // The 900 wide area leaves 900 - 520 = 380 free, half of it on each side: 190.
    EXPECT_EQ(card->geometry().left(), 190);
    EXPECT_EQ(card->geometry().top(), 0);
    limiter.resize(400, 300);
    // Below the cap the card takes the full width available, so 520 is a maximum and not a fixed
    // size.
    EXPECT_EQ(card->geometry().width(), 400);
}

} // namespace
