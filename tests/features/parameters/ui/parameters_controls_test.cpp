/*
 * Checks the small controls of the parameters pages one by one, without a page, a back end or a
 * navigator. Each test builds a control on the stack, sends it mouse events through QTest and
 * counts the callbacks or compares its texts. Expected captions go through LabelTranslation, so
 * the fixture fixes the language first.
 */
#include "common/dashboard/dashboard_section_header.h"
#include "common/widgets/app_secondary_button_expanded.h"
#include "core/localization/label_translation.h"
#include "features/parameters/widgets/parameters_add_button.h"
#include "features/parameters/widgets/parameters_section_card.h"
#include "features/parameters/widgets/parameters_tappable_list_row.h"
#include "features/parameters/widgets/settings_save_button.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace features;
using namespace features::parameters;

namespace {

// The current language is shared by the whole process, so it is remembered here and put back after
// each test.
class ParametersControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousLanguage_ = LabelTranslation::currentLanguage();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    }
    void TearDown() override { LabelTranslation::setCurrentLanguage(previousLanguage_); }

    QString previousLanguage_;
};

TEST_F(ParametersControlsTest, TheSectionCardsCaptionIsOptionalAndUpperOrTitleCase)
{
    const QString key = QStringLiteral("save");
    ParametersSectionCard untitled({key, /*showTitle*/ false, false}, {new QLabel(QStringLiteral("row"))});
    // Without a title there is no header object at all, so code that uses header() has to allow
    // for null.
    EXPECT_EQ(untitled.header(), nullptr);

    ParametersSectionCard upper({key, true, false}, {new QLabel(QStringLiteral("row"))});
    ASSERT_NE(upper.header(), nullptr);
    EXPECT_EQ(upper.header()->titleText(), LabelTranslation::translateUpper(key));

    ParametersSectionCard title({key, true, /*titleCase*/ true}, {new QLabel(QStringLiteral("row"))});
    ASSERT_NE(title.header(), nullptr);
    EXPECT_EQ(title.header()->titleText(), LabelTranslation::translateTitleCase(key));
}

TEST_F(ParametersControlsTest, TheSaveButtonIsPressableOnlyWhileAllowedAndNotSaving)
{
    int saves = 0;
    SettingsSaveButton button([&] { ++saves; });
    button.resize(300, 44);
    struct Step {
        bool allowed;
        bool saving;
        bool pressable;
        const char *label;
    };
    // Saving outweighs being allowed: with both set the button shows the waiting text and takes no
    // press. The steps run on one button, so each also tests the change from the state before it.
    const QList<Step> steps = {
        {false, false, false, "save"},
        {true, false, true, "save"},
        {true, true, false, "please_wait"},
        {false, true, false, "please_wait"},
    };
    for (const Step &s : steps) {
        button.setSaveAllowed(s.allowed);
        button.setSaving(s.saving);
        EXPECT_EQ(button.hasPressAction(), s.pressable) << s.label;
        EXPECT_EQ(button.text(), LabelTranslation::translate(QString::fromLatin1(s.label)));
    }
    button.setSaving(false);
    button.setSaveAllowed(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(saves, 1);
}

TEST_F(ParametersControlsTest, ARowRunsItsActionOnAClickInsideIt)
{
    int taps = 0;
    ParametersTappableListRow row([&] { ++taps; }, new QLabel(QStringLiteral("Cash")));
    row.resize(200, 40);
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(100, 20));
    // The content lies on top of the row and gets this click itself; the count reaches 2 only if
    // it still ends up at the row.
    QTest::mouseClick(row.child(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(taps, 2) << "a click on the content is the row's too";
    QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(100, 20));
    // The row is 200 wide, so x = 250 lies outside it and the press is abandoned.
    QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(250, 20));
    EXPECT_EQ(taps, 2) << "released outside";
}

TEST_F(ParametersControlsTest, TheAddButtonRunsItsAction)
{
    int adds = 0;
    ParametersAddButton add(QStringLiteral("Add"), [&] { ++adds; }, 12);
    add.resize(300, 56);
    // The click goes to the inner button, since the widget around it is larger than the part that
    // can be pressed.
    QTest::mouseClick(add.button(), Qt::LeftButton);
    EXPECT_EQ(adds, 1);
    EXPECT_EQ(add.button()->text(), QStringLiteral("Add"));
}

} // namespace
