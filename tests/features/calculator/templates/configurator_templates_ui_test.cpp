/*
 * Drives the template chooser and the template editor with real clicks and key strokes and checks
 * what reaches the shared tank configurator and the template store. Both sheets open on the
 * fixture's page and answer through a future or a task, so each test waits for that answer before
 * it checks results. The cases cover applying a template, asking for a new one, submitting twice,
 * a successful save and a save refused as a duplicate.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "core/localization/label_translation.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_host.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "features/calculator/calculator_errors.h"
#include "features/calculator/widgets/configurator_template_editor_sheet.h"
#include "features/calculator/widgets/configurator_templates_button.h"
#include "features/calculator/widgets/configurator_templates_chooser.h"
#include "tests/features/calculator/templates/configurator_templates_screens_fixture.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QCoroFuture>
#include <QTest>

using namespace features;

using namespace features::calculator;
using accounts::succeed;

namespace {

TEST_F(ConfiguratorTemplatesScreens, ChoosingATemplateSetsTheSixValuesAndThePriceFollows)
{
    // The arguments are full and half modules in pairs for a, b and h, so (4, true, 3, false, 2,
    // true) is a tank of 4.5 x 3 x 2.5 modules.
    seed(geometry(1, false, 1, false, 1, false, QStringLiteral("Small")));
    seed(geometry(4, true, 3, false, 2, true, QStringLiteral("Depot")));
    TankConfiguratorController &configurator = tankConfigController();
    configurator.setAFull(1);
    configurator.setBFull(1);
    configurator.setHFull(1);
    // Price of the 1 x 1 x 1 tank, kept as the figure the larger template must exceed.
    const double smallPrice = configurator.finalPriceTl();

    // A staff member sees no create button and still applies.
    auth::CurrentUser::setForTesting(std::optional<AppUser>(AppUser(QStringLiteral("s"), QStringLiteral("S"), QStringLiteral("s@firm.test"))));
    openChooser();
    EXPECT_EQ(find<QWidget>(QStringLiteral("templateChooserCreate")), nullptr);
    ASSERT_NE(find<QWidget>(QStringLiteral("templateChooserHeader")), nullptr);
    const QList<QAbstractButton *> rows = navigator.findChildren<QAbstractButton *>(QStringLiteral("templateChooserRow"));
    ASSERT_EQ(rows.size(), 2);
    // The second row is the Depot template; the values checked below can come only from it, as the
    // tank stood at 1 x 1 x 1 before.
    QTest::mouseClick(rows[1], Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([this] { return chooser.isFinished(); }));
    // A chosen template is applied by the chooser itself, so it closes with an invalid QVariant;
    // only the create button answers with a value.
    EXPECT_FALSE(chooser.result().isValid());
    // The halves are compared as numbers, so true counts as 1: 4.5 x 3 x 2.5 gives 4, 1, 3, 0, 2,
    // 1.
    EXPECT_EQ(QList<int>({configurator.aFull(), configurator.aHalf(), configurator.bFull(), configurator.bHalf(), configurator.hFull(), configurator.hHalf()}),
              QList<int>({4, 1, 3, 0, 2, 1}));
    EXPECT_GT(configurator.finalPriceTl(), smallPrice);
    EXPECT_DOUBLE_EQ(configurator.volumeM3(), ConfiguratorTemplateController::volumeFor(geometry(4, true, 3, false, 2, true)));
}

TEST_F(ConfiguratorTemplatesScreens, TheChooserShowsEmptyAndAsksAManagerForANewTemplate)
{
    openChooser();
    EXPECT_NE(find<QWidget>(QStringLiteral("templateChooserEmpty")), nullptr);
    auto *create = find<QAbstractButton>(QStringLiteral("templateChooserCreate"));
    ASSERT_NE(create, nullptr);
    // The sheet's own action first, closing after it.
    auto *close = find<QAbstractButton>(QStringLiteral("templateChooserClose"));
    ASSERT_NE(close, nullptr);
    // Both positions are mapped to the navigator, since y values are comparable only in one
    // coordinate system, whatever parents the buttons have.
    EXPECT_LT(create->mapTo(&navigator, QPoint()).y(), close->mapTo(&navigator, QPoint()).y());
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([this] { return chooser.isFinished(); }));
    // The chooser opens no editor of its own here; it closes with this answer and leaves the next
    // step to its caller.
    EXPECT_EQ(chooser.result().toString(), ConfiguratorTemplatesChooser::kCreateAnswer);
}

TEST_F(ConfiguratorTemplatesScreens, ADoubleSubmitSavesOnce)
{
    int calls = 0;
    QPromise<void> release;
    // The future stays unfinished until release.finish() is called, which holds the save in
    // progress for as long as the test needs to click and look.
    release.start();
    QFuture<void> released = release.future();
    ConfiguratorTemplateEditorSheet::Config config;
    config.configuratorTemplate = geometry(2, false, 2, false, 2, false);
    config.title = QStringLiteral("New");
    config.submitLabel = QStringLiteral("Add");
    // Counts before it waits, so a second run of the action would show in `calls` even while the
    // first is still pending.
    config.submitAction = [&calls, released](ConfiguratorTemplate) -> QCoro::Task<void> {
        ++calls;
        QFuture<void> wait = released;
        co_await wait;
    };
    QFuture<QVariant> saved = ConfiguratorTemplateEditorSheet::show(page, config);
    ASSERT_TRUE(testsupport::waitUntil([this] { return find<QWidget>(QStringLiteral("templateEditorSubmit")) != nullptr; }));
    auto *submit = find<AppLoadingPrimaryButton>(QStringLiteral("templateEditorSubmit"));
    auto *cancel = find<AppSecondaryButton>(QStringLiteral("templateEditorCancel"));
    // A new template may be saved at once, even without a description.
    EXPECT_TRUE(submit->isEnabled());

    QTest::mouseClick(submit, Qt::LeftButton);
    // This click follows with no wait in between, so the guard must already hold when the first
    // click returns.
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&calls] { return calls == 1; }));
    EXPECT_FALSE(cancel->isEnabled());
    // A third click, now that the action is known to be running and waiting.
    QTest::mouseClick(submit, Qt::LeftButton);
    release.finish();
    ASSERT_TRUE(testsupport::waitUntil([&saved] { return saved.isFinished(); }));
    EXPECT_EQ(saved.result(), QVariant(true));
    // Counted after the sheet has closed, so that a submit held back until the first one ended
    // would be noticed too.
    EXPECT_EQ(calls, 1);
}

// A saved template is confirmed once the sheet has closed; nothing else says it worked.
TEST_F(ConfiguratorTemplatesScreens, SavingANewTemplateSaysSo)
{
    TankConfiguratorController &configurator = tankConfigController();
    configurator.setAFull(3);
    configurator.setBFull(2);
    configurator.setHFull(2);
    // The editor starts from the tank in the configurator, here 3 x 2 x 2. The task ends only when
    // the whole flow is over, with the sheet closed and the message shown.
    QCoro::Task<void> editor = ConfiguratorTemplatesButton::showCreateEditor(page);
    ASSERT_TRUE(testsupport::waitUntil([this] { return find<QWidget>(QStringLiteral("templateEditorSubmit")) != nullptr; }));
    QTest::mouseClick(find<QWidget>(QStringLiteral("templateEditorSubmit")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&editor] { return editor.isReady(); }));
    EXPECT_EQ(storedTemplates(), 1);
    ASSERT_NE(AppSnackBar::current(), nullptr);
    EXPECT_EQ(AppSnackBar::current()->message(), LabelTranslation::translate(QStringLiteral("configurator_template_saved")));
}

TEST_F(ConfiguratorTemplatesScreens, SavingAKnownSizeShowsTheDuplicateAndKeepsTheInput)
{
    // Same size as the tank below but another description: what makes a template a duplicate is
    // its size alone.
    seed(geometry(2, false, 2, false, 2, false, QStringLiteral("Stored")));
    TankConfiguratorController &configurator = tankConfigController();
    configurator.setAFull(2);
    configurator.setBFull(2);
    configurator.setHFull(2);
    QCoro::Task<void> editor = ConfiguratorTemplatesButton::showCreateEditor(page);
    ASSERT_TRUE(testsupport::waitUntil([this] { return find<QWidget>(QStringLiteral("templateDescriptionField")) != nullptr; }));
    auto *field = find<AppLabeledTextField>(QStringLiteral("templateDescriptionField"));
    // Types 85 characters; the field keeps the first 80 and drops the last five.
    QTest::keyClicks(field->editor(), QString(85, QLatin1Char('d')));
    EXPECT_EQ(field->text().size(), 80);

    QTest::mouseClick(find<QWidget>(QStringLiteral("templateEditorSubmit")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([this] { return find<QWidget>(QStringLiteral("templateFailureClose")) != nullptr; }));
    const auto *message = find<QLabel>(QStringLiteral("appDialogMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), LabelTranslation::translate(QStringLiteral("configurator_template_duplicate")));
    QTest::mouseClick(find<QWidget>(QStringLiteral("templateFailureClose")), Qt::LeftButton);
    // The failure dialog has to be gone before the sheet under it is examined.
    ASSERT_TRUE(testsupport::waitUntil([this] { return find<QWidget>(QStringLiteral("templateFailureClose")) == nullptr; }));
    // The submit button being there and enabled again shows that the sheet stayed open and can be
    // used for another try.
    ASSERT_TRUE(testsupport::waitUntil([this] { return find<QWidget>(QStringLiteral("templateEditorSubmit"))->isEnabled(); }));
    EXPECT_EQ(find<AppLabeledTextField>(QStringLiteral("templateDescriptionField"))->text().size(), 80);
    // Only the seeded template is stored; the refused one left nothing behind.
    EXPECT_EQ(storedTemplates(), 1);
}


} // namespace
