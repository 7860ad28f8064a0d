#pragma once

#include "common/inputs/app_labeled_text_field.h"
#include "core/localization/label_translation.h"
#include "features/auth/controllers/session_controller.h"
#include "tests/features/auth/accounts_fixture.h"

#include <QLineEdit>
#include <QTest>

namespace accounts {

// Typed as a user types it: the field's formatters and its change signal run.
inline void type(AppLabeledTextField *field, const QString &text)
{
    field->editor()->setFocus();
    field->editor()->selectAll();
    QTest::keyClicks(field->editor(), text);
    if (text.isEmpty())
        QTest::keyClick(field->editor(), Qt::Key_Backspace);
}

// The password pages on a real back end, in English.
class PasswordPagesTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        SessionController::resetForTesting();
    }
    void TearDown() override
    {
        SessionController::resetForTesting();
        AccountsFixture::TearDown();
    }
};

} // namespace accounts
