/*
 * Tests the building blocks of the sign-in forms one at a time, without a back end. The validator
 * yields translation keys; the input group turns field descriptions into fields and shows such a
 * key as text once the enclosing form is validated. The button and scroll body tests show their
 * widgets first, because clicks and geometry depend on a real layout. Positions are compared in
 * viewport coordinates with a small tolerance for rounding.
 */
#include "common/inputs/app_form_state.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_circular_progress.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/auth/utils/login_form_validation.h"
#include "features/auth/widgets/auth_form_card.h"
#include "features/auth/widgets/auth_form_input_group.h"
#include "features/auth/widgets/auth_form_scroll_body.h"
#include "features/auth/widgets/auth_loading_primary_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::auth;

namespace {

TEST(AuthFormComponentsTest, EmailValidatorTable)
{
    struct Case {
        std::optional<QString> text;
        std::optional<QString> expected;
    };
    // Absent, empty and blank texts all ask for an address, while a malformed one gets a message
    // of its own. A good address padded with blanks passes, so the padding is not part of what is
    // judged.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("login_email_required")},
        {QString(), QStringLiteral("login_email_required")},
        {QStringLiteral("   \t "), QStringLiteral("login_email_required")},
        {QStringLiteral("not-an-address"), QStringLiteral("invalid_email")},
        {QStringLiteral("a@b"), QStringLiteral("invalid_email")},
        {QStringLiteral("  founder@example.com  "), std::nullopt},
        {QStringLiteral("founder@example.com"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LoginFormValidation::validateEmail(c.text), c.expected)
            << c.text.value_or(QStringLiteral("<absent>")).toStdString();
}

TEST(AuthFormComponentsTest, GroupPicksActionsAndKeyboardsAndStartsWithTheGivenText)
{
    AppSettings::instance(); // its first use sets the language; the labels are read after that
    // Counts the runs of the submit action, so that a doubled call would show as well as a missing
    // one.
    int submits = 0;
    std::vector<AuthFormInputFieldSpec> fields(3);
    fields[0].text = QStringLiteral("kept@example.com");
    fields[0].labelKey = QStringLiteral("email");
    fields[0].email = true;
    fields[0].autofillHints = {QStringLiteral("email")};
    fields[1].labelKey = QStringLiteral("login_password");
    fields[1].obscured = true;
    fields[2].labelKey = QStringLiteral("app_name");
    fields[2].submitAction = [&submits] { ++submits; };

    AuthFormInputGroup group(fields);
    ASSERT_EQ(group.fields().size(), 3);
    EXPECT_TRUE(group.isAutofillGroup());
    const auto &f = group.fields();
    // Without an explicit action the position decides: with three fields the first two lead on to
    // the next one and the last one finishes.
    EXPECT_EQ(f[0]->options().inputAction, AppTextInputAction::next);
    EXPECT_EQ(f[1]->options().inputAction, AppTextInputAction::next);
    EXPECT_EQ(f[2]->options().inputAction, AppTextInputAction::done);
    EXPECT_EQ(f[0]->options().keyboardType, AppKeyboardType::emailAddress);
    EXPECT_EQ(f[0]->options().capitalization, AppTextCapitalization::none);
    // Neither an address nor a password may be changed by automatic capitals, so both switch them
    // off; the plain third field keeps sentence capitals.
    EXPECT_EQ(f[1]->options().capitalization, AppTextCapitalization::none);
    EXPECT_TRUE(f[1]->hasVisibilityToggle());
    EXPECT_EQ(f[2]->options().capitalization, AppTextCapitalization::sentences);
    EXPECT_EQ(f[0]->options().label, LabelTranslation::translate(QStringLiteral("email")));

    // The described text is the field's starting text, and the field keeps what is typed.
    EXPECT_EQ(f[0]->text(), QStringLiteral("kept@example.com"));
    QTest::keyClicks(f[1]->editor(), QStringLiteral("secret"));
    EXPECT_EQ(f[1]->text(), QStringLiteral("secret"));

    // Return in the last field runs its submit action, exactly once for one key press.
    QTest::keyClick(f[2]->editor(), Qt::Key_Return);
    EXPECT_EQ(submits, 1);

    // An explicit action wins over the position rule.
    fields[0].textInputAction = AuthFormInputFieldSpec::InputAction::done;
    // Both ends are turned round, so each expectation below contradicts what the position alone
    // would give.
    fields[2].textInputAction = AuthFormInputFieldSpec::InputAction::next;
    AuthFormInputGroup explicitGroup(fields);
    EXPECT_EQ(explicitGroup.fields()[0]->options().inputAction, AppTextInputAction::done);
    EXPECT_EQ(explicitGroup.fields()[2]->options().inputAction, AppTextInputAction::next);
}

TEST(AuthFormComponentsTest, GroupShowsValidatorKeysAsTextOnlyWhenTheFormValidates)
{
    AuthFormInputFieldSpec described;
    described.labelKey = QStringLiteral("email");
    described.email = true;
    // The validator returns a key, not a text; the group has to translate it before the field
    // shows it.
    described.validator = [](const QString &t) { return LoginFormValidation::validateEmail(t); };
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    // Created on the heap because adding it to the layout hands it to the form, which deletes its
    // children.
    auto *group = new AuthFormInputGroup({described});
    layout->addWidget(group);
    AppLabeledTextField *field = group->fields().first();

    // Typing one letter and deleting it leaves the field edited but empty, a content the validator
    // refuses. If validation ran on each change, an error would already show here.
    QTest::keyClicks(field->editor(), QStringLiteral("x"));
    QTest::keyClick(field->editor(), Qt::Key_Backspace);
    EXPECT_FALSE(field->displayedError().has_value()); // no validation while typing

    AppFormState state(&form);
    EXPECT_FALSE(state.validate());
    EXPECT_EQ(field->displayedError(),
              LabelTranslation::translate(QStringLiteral("login_email_required")));
    // Guards against an empty translation, which would satisfy the comparison above and yet show
    // the user nothing.
    EXPECT_FALSE(field->displayedError()->isEmpty());
}

TEST(AuthFormComponentsTest, LoadingButtonIgnoresPressesAndShowsPleaseWait)
{
    int presses = 0;
    // Starts in the loading state, so the label is the waiting text although the button was given
    // the submit key.
    AuthLoadingPrimaryButton button(true, QStringLiteral("login_submit"), [&presses] { ++presses; });
    button.resize(300, 44);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));

    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.text(), LabelTranslation::translate(QStringLiteral("please_wait")));
    ASSERT_NE(button.busySpinner(), nullptr);
    EXPECT_TRUE(button.busySpinner()->isVisible());
    // The press goes through the widget's real event path, where being disabled has to stop it
    // before the callback is reached.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 0);

    // The same button is released again: the label returns to the key from the constructor, and
    // the callback that was held back works.
    button.setLoadingState(false);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.text(), LabelTranslation::translate(QStringLiteral("login_submit")));
    EXPECT_FALSE(button.busySpinner()->isVisible());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);

    // A button without a callback is disabled even when nothing is loading, so it cannot be
    // pressed to no effect.
    AuthLoadingPrimaryButton noAction(false, QStringLiteral("login_submit"), nullptr);
    EXPECT_FALSE(noAction.isEnabled());
}

TEST(AuthFormComponentsTest, ScrollBodyCentresShortContentUnlessTheKeyboardIsUp)
{
    auto *content = new QWidget;
    content->setFixedSize(200, 100);
    AuthFormScrollBody body(content, true);
    body.resize(600, 500);
    body.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&body));
    QCoreApplication::processEvents();

    const QPoint inViewport = content->mapTo(body.viewport(), QPoint(0, 0));
    // If the viewport has the full 500 pixels, the content's top lies at (500 - 100) / 2 = 200.
    // The height is read from the viewport so that a frame or scroll bar does not upset the sum.
    const int centredTop = (body.viewport()->height() - content->height()) / 2;
    EXPECT_NEAR(inViewport.y(), centredTop, 2);
    EXPECT_NEAR(inViewport.x(), (body.viewport()->width() - content->width()) / 2, 2);

    body.setKeyboardInset(250);
    QCoreApplication::processEvents();
    // With an inset the content sits at a fixed 16 pixels from the top. Centring it in the 250
    // pixels left of 500 would give (250 - 100) / 2 = 75, so the check tells the two apart.
    EXPECT_EQ(content->mapTo(body.viewport(), QPoint(0, 0)).y(), 16);

    // A long form scrolls instead of being squeezed.
    body.setKeyboardInset(0);
    // 1200 pixels of content in a 500 pixel body must produce a scroll range. The layout is redone
    // through posted events, hence the wait.
    content->setFixedSize(200, 1200);
    EXPECT_TRUE(testsupport::waitUntil([&] { return body.verticalScrollBar()->maximum() > 0; }));
}

TEST(AuthFormComponentsTest, CardIsAtMost420WideAndCentredInTheBody)
{
    auto *column = new QWidget;
    // Expanding lets the column take the width it is offered, and the maximum caps it. In a body
    // 1280 pixels wide the card should end up exactly at the cap.
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->setMaximumWidth(AuthFormCard::kMaxWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new AuthFormCard(new QLabel(QStringLiteral("x")));
    layout->addWidget(card);
    AuthFormScrollBody body(column, true);
    body.resize(1280, 720);
    body.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&body));
    QCoreApplication::processEvents();
    EXPECT_EQ(card->width(), AuthFormCard::kMaxWidth);
    const QPoint left = card->mapTo(body.viewport(), QPoint(0, 0));
    // Compares the middle of the card with the middle of the viewport; halving whole numbers can
    // be off by one on either side.
    EXPECT_NEAR(left.x() + card->width() / 2, body.viewport()->width() / 2, 2);
}

} // namespace
