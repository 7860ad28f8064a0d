#include "common/inputs/app_labeled_text_field.h"
#include "core/localization/label_translation.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "features/calculator/calculator_errors.h"
#include "features/calculator/widgets/configurator_template_editor_sheet.h"
#include "features/calculator/widgets/configurator_templates_button.h"
#include "features/calculator/widgets/configurator_templates_chooser.h"
#include "tests/features/calculator/templates/configurator_template_fixture.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QCoroFuture>
#include <QTest>

using namespace features;

using namespace features::calculator;
using accounts::succeed;

namespace {

// The templates' screens on a navigator over a plain page, on the real back end.
class ConfiguratorTemplatesScreens : public ConfiguratorTemplateFixture {
protected:
    void SetUp() override
    {
        ConfiguratorTemplateFixture::SetUp();
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        navigator.resize(1280, 720);
        navigator.push(new AppPageRoute([this] {
                           page = new QWidget;
                           return page;
                       }),
                       false);
        navigator.show();
    }
    void TearDown() override
    {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        ConfiguratorTemplateFixture::TearDown();
    }

    template<class T>
    T *find(const QString &name) const
    {
        return navigator.findChild<T *>(name);
    }
    void openChooser()
    {
        succeed(templates().startWatching());
        ASSERT_TRUE(testsupport::waitUntil([] { return !templates().isLoading(); }));
        chooser = ConfiguratorTemplatesChooser::show(page);
        ASSERT_TRUE(testsupport::waitUntil([this] { return find<QWidget>(QStringLiteral("configuratorTemplatesChooser")) != nullptr; }));
    }

    AppNavigator navigator;
    QWidget *page = nullptr;
    QFuture<QVariant> chooser;
};

TEST_F(ConfiguratorTemplatesScreens, ChoosingATemplateSetsTheSixValuesAndThePriceFollows)
{
    seed(geometry(1, false, 1, false, 1, false, QStringLiteral("Small")));
    seed(geometry(4, true, 3, false, 2, true, QStringLiteral("Depot")));
    TankConfiguratorController &configurator = tankConfigController();
    configurator.setAFull(1);
    configurator.setBFull(1);
    configurator.setHFull(1);
    const double smallPrice = configurator.finalPriceTl();

    // A staff member sees no create button and still applies.
    AppShellCurrentUser::setForTesting(std::optional<AppUser>(AppUser(QStringLiteral("s"), QStringLiteral("S"), QStringLiteral("s@firm.test"))));
    openChooser();
    EXPECT_EQ(find<QWidget>(QStringLiteral("templateChooserCreate")), nullptr);
    ASSERT_NE(find<QWidget>(QStringLiteral("templateChooserHeader")), nullptr);
    const QList<QAbstractButton *> rows = navigator.findChildren<QAbstractButton *>(QStringLiteral("templateChooserRow"));
    ASSERT_EQ(rows.size(), 2);
    QTest::mouseClick(rows[1], Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([this] { return chooser.isFinished(); }));
    EXPECT_FALSE(chooser.result().isValid());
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
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([this] { return chooser.isFinished(); }));
    EXPECT_EQ(chooser.result().toString(), ConfiguratorTemplatesChooser::kCreateAnswer);
}

TEST_F(ConfiguratorTemplatesScreens, ADoubleSubmitSavesOnce)
{
    int calls = 0;
    QPromise<void> release;
    release.start();
    QFuture<void> released = release.future();
    ConfiguratorTemplateEditorSheet::Config config;
    config.configuratorTemplate = geometry(2, false, 2, false, 2, false);
    config.title = QStringLiteral("New");
    config.submitLabel = QStringLiteral("Add");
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
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&calls] { return calls == 1; }));
    EXPECT_FALSE(cancel->isEnabled());
    QTest::mouseClick(submit, Qt::LeftButton);
    release.finish();
    ASSERT_TRUE(testsupport::waitUntil([&saved] { return saved.isFinished(); }));
    EXPECT_EQ(saved.result(), QVariant(true));
    EXPECT_EQ(calls, 1);
}

TEST_F(ConfiguratorTemplatesScreens, SavingAKnownSizeShowsTheDuplicateAndKeepsTheInput)
{
    seed(geometry(2, false, 2, false, 2, false, QStringLiteral("Stored")));
    TankConfiguratorController &configurator = tankConfigController();
    configurator.setAFull(2);
    configurator.setBFull(2);
    configurator.setHFull(2);
    QCoro::Task<void> editor = ConfiguratorTemplatesButton::showCreateEditor(page);
    ASSERT_TRUE(testsupport::waitUntil([this] { return find<QWidget>(QStringLiteral("templateDescriptionField")) != nullptr; }));
    auto *field = find<AppLabeledTextField>(QStringLiteral("templateDescriptionField"));
    QTest::keyClicks(field->editor(), QString(85, QLatin1Char('d')));
    EXPECT_EQ(field->text().size(), 80);

    QTest::mouseClick(find<QWidget>(QStringLiteral("templateEditorSubmit")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([this] { return find<QWidget>(QStringLiteral("templateFailureClose")) != nullptr; }));
    const auto *message = find<QLabel>(QStringLiteral("appDialogMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), LabelTranslation::translate(QStringLiteral("configurator_template_duplicate")));
    QTest::mouseClick(find<QWidget>(QStringLiteral("templateFailureClose")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([this] { return find<QWidget>(QStringLiteral("templateFailureClose")) == nullptr; }));
    ASSERT_TRUE(testsupport::waitUntil([this] { return find<QWidget>(QStringLiteral("templateEditorSubmit"))->isEnabled(); }));
    EXPECT_EQ(find<AppLabeledTextField>(QStringLiteral("templateDescriptionField"))->text().size(), 80);
    EXPECT_EQ(storedTemplates(), 1);
}

// Not a check: renders the chooser and the editor for the README. Run with
// --gtest_also_run_disabled_tests and KORVALINE_SCREENSHOT_DIR set.
TEST_F(ConfiguratorTemplatesScreens, DISABLED_CaptureScreenshots)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    seed(geometry(2, false, 2, false, 2, false, QStringLiteral("Garden tank")));
    seed(geometry(4, true, 3, false, 2, true, QStringLiteral("Farm depot, two days of water")));
    seed(geometry(6, false, 5, false, 3, false, QStringLiteral("Hotel roof")));
    seed(geometry(10, false, 8, true, 4, false, QStringLiteral("Fire reserve")));
    tankConfigController().setAFull(5);
    tankConfigController().setAHalf(true);
    tankConfigController().setBFull(4);
    tankConfigController().setHFull(3);
    auto settle = [] { testsupport::waitUntil([] { return false; }, 600); };
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        openChooser();
        settle();
        navigator.grab().save(QDir(dir).filePath(QStringLiteral("configurator-templates-chooser-") + theme + QStringLiteral(".png")));
        navigator.handleBackRequest();
        settle();

        QCoro::Task<void> editor = ConfiguratorTemplatesButton::showCreateEditor(page);
        ASSERT_TRUE(testsupport::waitUntil([this] { return find<QWidget>(QStringLiteral("templateDescriptionField")) != nullptr; }));
        QTest::keyClicks(find<AppLabeledTextField>(QStringLiteral("templateDescriptionField"))->editor(), QStringLiteral("Apartment block"));
        settle();
        navigator.grab().save(QDir(dir).filePath(QStringLiteral("configurator-templates-editor-") + theme + QStringLiteral(".png")));
        navigator.handleBackRequest();
        settle();
    }
}

} // namespace
