// Renders the application's dialogs and the connectivity overlay in both themes, for review and for
// docs/screenshots/. Usage: app_gallery <output folder>

#include "app/widgets/app_error_dialog.h"
#include "app/widgets/app_update_available_dialog.h"
#include "app/widgets/app_update_required_dialog.h"
#include "app/widgets/connectivity_blocking_overlay.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_type.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "core/localization/label_translation.h"
#include "core/models/connectivity_check_result.h"
#include "core/services/app_version_service.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/navigation_service.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <functional>

using namespace app;
using namespace features;

namespace {

// Keeps the event loop turning for `ms` of real time, so that timers, animations and repaints go
// on. A plain sleep would freeze them and the picture would catch a half-opened dialog.
void pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A plain page in the theme's background, so a dialog has something to sit on.
class BackdropPage : public QWidget {
protected:
    // The theme is looked up at paint time, so the same page serves the light and the dark pass.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const auto &theme = VyrelThemeScope::current();
        painter.fillRect(rect(), theme.colors.background);
        painter.setPen(theme.colors.mutedForeground);
        QFont font(AppFonts::family());
        font.setPixelSize(15);
        painter.setFont(font);
        painter.drawText(rect().adjusted(24, 24, -24, -24), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("Offers\n\nKV-2026-0142   8 × 4 × 3 m   1.284.500,00 TL"));
    }
};

// Message, blank line, then stack: the shape in which the error handler passes on an error that
// has a stack, so the dialog is pictured with a long text.
const QString kSampleError = QStringLiteral(
    "The document store is damaged (read offers).\n\n"
    "#0 FirestoreOfferRepository::watchOffers\n#1 OffersListController::startWatching\n#2 ShellPage::build");

const QString kServerAddress = QStringLiteral("wss://server-name:7443");

// Takes one picture: a fresh navigator with the backdrop page, then whatever `open` puts on it,
// then a grab to `file`. `open` is called once, before this returns, so it may use the caller's
// locals. A new navigator per picture keeps one shot's routes and alerts out of the next.
void shoot(const QString &file, const std::function<void(AppNavigator &)> &open, QSize size = QSize(960, 680))
{
    AppNavigator navigator;
    NavigationService::setNavigator(&navigator);
    navigator.resize(size);
    navigator.push(new AppPageRoute([] { return new BackdropPage; }), false);
    navigator.show();
    // Lets the backdrop be laid out and shown before anything opens over it.
    pump(100);
    open(navigator);
    // Long enough for the opening animation to settle before the grab.
    pump(700);
    navigator.grab().save(file);
    qInfo().noquote() << "wrote" << file;
    // The navigator is a local and dies on return, so the service must drop its pointer first.
    NavigationService::setNavigator(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin while it is constructed.
    // Offscreen lets the tool run without a display; a platform already set in the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sends the standard data and settings folders to Qt's test locations, so a run leaves the
    // user's own files alone.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(out);
    // The fonts are loaded before the next line asks for the family by name; otherwise Qt would
    // substitute another font in the pictures.
    AppFontLoader::ensureLoaded();
    QApplication::setFont(QFont(AppFonts::family(), 10));
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    // A fixed version, so the update dialogs do not change with the build. It is lower than the
    // 2.0.0 offered further down.
    AppVersionService::setVersionForTesting(QStringLiteral("1.4.0"));

    for (const bool dark : {false, true}) {
        // Set before the shots, since widgets are built inside them and may read the theme as they
        // are built.
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Giving both values to one arg() call fills them in a single pass, so a "%2" in the
        // folder name is not replaced by mistake. With the folder "shots" in the dark pass the
        // file is shots/core_error_dialog_dark.png.
        shoot(QStringLiteral("%1/core_error_dialog_%2.png").arg(out, suffix), [](AppNavigator &navigator) {
            navigator.push(new VyrelDialogRoute(
                [](VyrelDialogRoute *route) { return AppErrorDialog::buildBody(route, kSampleError); }, false));
        });
        shoot(QStringLiteral("%1/core_connectivity_overlay_%2.png").arg(out, suffix), [dark](AppNavigator &navigator) {
            navigator.push(new AppPageRoute([dark] {
                auto *overlay = new ConnectivityBlockingOverlay([] {});
                // The texts come from a real check result, so the picture follows the keys the
                // application uses for having no internet.
                const ConnectivityCheckResult result = ConnectivityCheckResult::noInternet();
                overlay->setState(result.titleKey(), result.messageKey(), false);
                return overlay;
            }), false);
        });
        // The line to the firm's server was lost and is being made again.
        shoot(QStringLiteral("%1/core_connectivity_reconnecting_%2.png").arg(out, suffix), [](AppNavigator &navigator) {
            navigator.push(new AppPageRoute([] {
                auto *overlay = new ConnectivityBlockingOverlay([] {});
                overlay->setState(QStringLiteral("connectivity_reconnecting_title"), QStringLiteral("connectivity_reconnecting_message"), false);
                return overlay;
            }), false);
        });
        // A check found the firm's server out of reach: the overlay names it as configured.
        shoot(QStringLiteral("%1/core_connectivity_server_unreachable_%2.png").arg(out, suffix), [](AppNavigator &navigator) {
            navigator.push(new AppPageRoute([] {
                auto *overlay = new ConnectivityBlockingOverlay([] {});
                // The title is the one of an ordinary failed check; only the message key is
                // changed to the server's, and the address is handed over for the overlay to
                // place.
                overlay->setState(ConnectivityCheckResult::firebaseUnreachable().titleKey(),
                                  QStringLiteral("connectivity_server_unreachable_message"), false, kServerAddress);
                return overlay;
            }), false);
        });
        // A save that did not reach the firm's server: a passing alert, not the error dialog.
        shoot(QStringLiteral("%1/core_server_save_failed_%2.png").arg(out, suffix), [](AppNavigator &navigator) {
            // Here the caller fills in the address itself, after translating, because the
            // placeholder "{server}" stands in the translated text and not in the key.
            AppSnackBar::show(&navigator,
                              LabelTranslation::translate(QStringLiteral("connectivity_server_write_not_saved"))
                                  .replace(QLatin1String("{server}"), kServerAddress),
                              AppSnackBarType::alert);
        });
        shoot(QStringLiteral("%1/core_update_required_%2.png").arg(out, suffix), [](AppNavigator &navigator) {
            // buildBody already has the shape of a route builder, so it is passed directly; the
            // dialog below needs a lambda to add the offered version.
            navigator.push(new VyrelDialogRoute(&AppUpdateRequiredDialog::buildBody, false));
        });
        shoot(QStringLiteral("%1/core_update_available_%2.png").arg(out, suffix), [](AppNavigator &navigator) {
            navigator.push(new VyrelDialogRoute(
                [](VyrelDialogRoute *route) { return AppUpdateAvailableDialog::buildBody(route, QStringLiteral("2.0.0")); }));
        });
    }
    return 0;
}
