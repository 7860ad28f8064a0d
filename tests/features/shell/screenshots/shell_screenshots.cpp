/*
 * Renders the shell to PNG files instead of checking behaviour. One test prepares fonts, language,
 * connection mode and a manager account, then calls a helper that builds a fresh window, lets it
 * settle, optionally opens something on top and saves a grab. The run gives eight images: three
 * sizes in two themes, one sheet and one toast. Theme and controller are shared by the whole
 * process, so they are set again for each picture.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "core/localization/label_translation.h"
#include "features/shell/pages/app_shell_route.h"
#include "tests/features/shell/shell_fixture.h"
#include "tests/support/test_support.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_root_navigator.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>
#include <QVBoxLayout>

using namespace features;
using namespace features::shell;

// The shell in three window sizes, a side sheet and a toast, for the README's screenshots.
class ShellScreenshots : public ShellFixture {
protected:
    void capture(const QString &name, QSize size, bool dark,
                 const std::function<void(AppNavigator *)> &extra = {})
    {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        // Selected tab and chrome state live in a process-wide controller, so without this reset
        // one picture could inherit them from the previous one.
        AppShellController::resetForTesting();
        // The window lives on the stack and owns the navigator through its layout, so everything
        // is destroyed when capture returns. The navigator given to extra must not be kept beyond
        // this call.
        QWidget window;
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        AppNavigator *navigator = createRootNavigator(&window);
        layout->addWidget(navigator);
        navigator->push(makeAppShellRoute(), false);
        window.show();
        // The condition never holds, so the wait runs to its limit and serves as a plain pause in
        // which the shell can lay out and paint.
        testsupport::waitUntil([] { return false; }, 200);
        if (extra) {
            // Runs once the shell has settled, and is followed by a longer pause (700 against 200)
            // so that the sheet or toast is in place when the window is grabbed.
            extra(navigator);
            testsupport::waitUntil([] { return false; }, 700);
        }
        window.grab().save(QDir(dir_).filePath(name + QStringLiteral(".png")));
    }

    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(ShellScreenshots, Capture)
{
    // Stops before anything is drawn when the environment variable naming the output folder is
    // unset or empty.
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    // A connected manager is entitled to all five tabs, whereas a local-only guest would leave
    // just one in the pictures.
    connected();
    signIn(user().withIsManager(true));
    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Size and theme are both part of the name, for example shell-1280x720-light.png, so the
        // six shell images don't overwrite each other.
        capture(QStringLiteral("shell-1280x720-") + theme, {1280, 720}, dark);
        capture(QStringLiteral("shell-800x600-") + theme, {800, 600}, dark);
        capture(QStringLiteral("shell-500x800-") + theme, {500, 800}, dark);
    }
    capture(QStringLiteral("sheet-1280x720-light"), {1280, 720}, false, [](AppNavigator *nav) {
        AppAdaptiveVyrelSheet::show(nav, [](QWidget *) -> QWidget * {
            auto *fields = new QWidget;
            auto *column = new QVBoxLayout(fields);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(12);
            AppLabeledTextField::Options name;
            name.label = LabelTranslation::translate(QStringLiteral("payment_type_label"));
            name.hint = QStringLiteral("Net 60 days");
            column->addWidget(new AppLabeledTextField(name));
            AppLabeledTextField::Options percent;
            percent.label = LabelTranslation::translate(QStringLiteral("payment_type_adjustment_percent_label"));
            percent.hint = LabelTranslation::translate(QStringLiteral("payment_type_adjustment_percent_hint"));
            column->addWidget(new AppLabeledTextField(percent));
            // The buttons get empty callbacks because the sheet is only looked at, never operated.
            return new AppFormSheetFrame(
                LabelTranslation::translate(QStringLiteral("add_payment_type")), fields,
                {new AppPrimaryButton([] {}, LabelTranslation::translate(QStringLiteral("save"))),
                 new AppSecondaryButton([] {}, LabelTranslation::translate(QStringLiteral("cancel")),
                                        std::nullopt, false, true)});
        });
    });
    capture(QStringLiteral("toast-1280x720-dark"), {1280, 720}, true, [](AppNavigator *nav) {
        AppSnackBar::show(nav, LabelTranslation::translate(QStringLiteral("notifications_saved")),
                          AppSnackBarType::info);
    });
    // The last capture left the dark theme in the shared scope, so the light one is put back for
    // whatever runs next in this process.
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}
