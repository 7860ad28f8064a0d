/*
 * Shows an error message in a dialog with a copy and a close button, and registers it as the
 * application's error presenter. The presenter awaits show, which pushes a dialog route and
 * finishes when that route is closed; the route asks buildBody for its content. Notices take a
 * shorter way: they go to a snack bar and nothing waits for them.
 */
#include "app/app_namespace.h"
#include "app/widgets/app_error_dialog.h"

#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_type.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "core/localization/label_translation.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_icon_data.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int kMaxContentWidth = 480;

class ErrorDialogBody : public QWidget {
public:
    ErrorDialogBody(VyrelDialogRoute *route, const QString &message)
    {
        setObjectName(QStringLiteral("AppErrorDialog"));
        // Colours, fonts and texts are read once here, so an open dialog keeps them if the theme
        // or the language changes.
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(0);

        auto *title = new QLabel(LabelTranslation::toUpperLocale(
                                     LabelTranslation::translate(QStringLiteral("error_dialog_title")),
                                     LabelTranslation::currentLanguage()),
                                 this);
        title->setObjectName(QStringLiteral("errorDialogTitle"));
        title->setFont(theme.typography.large().font());
        title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.foreground.name()));
        title->setWordWrap(true);
        column->addWidget(title);
        column->addSpacing(12);

        auto *text = new QLabel(message);
        text->setObjectName(QStringLiteral("errorDialogMessage"));
        QFont font = AppFonts::atPoints(12);
        text->setFont(font);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme.colors.foreground.name()));
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("errorDialogScroll"));
        scroll->setWidget(text);
        // The label takes the width of the viewport and wraps within it, which is why the
        // horizontal scroll bar can be off.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        // The text takes what is left of at most 40 % of the screen's height.
        const QScreen *screen = QGuiApplication::primaryScreen();
        const int maxHeight = screen ? int(screen->availableGeometry().height() * 0.4) : 320;
        // With 1000 pixels of available height, 40 % is 400 and the text gets 236 at most. Without
        // a screen the base is 320, which leaves 156. The floor of 80 keeps the text area usable
        // on a very low screen.
        scroll->setMaximumHeight(qMax(80, maxHeight - 12 - 16 - 8 - 2 * 44 - 40));
        // A short message gets its full height without scrolling; a long one stops at the maximum
        // and scrolls.
        scroll->setMinimumHeight(qMin(text->sizeHint().height(), scroll->maximumHeight()));
        column->addWidget(scroll, 1);
        column->addSpacing(16);

        QPointer<ErrorDialogBody> self(this);
        auto *copy = new AppSecondaryButton(
            [self, message] {
                // The message is captured by value, so copying does not depend on the dialog. The
                // snack bar does need the body as its context and is left out once that is gone.
                QGuiApplication::clipboard()->setText(message);
                if (self)
                    AppSnackBar::show(self, LabelTranslation::translate(QStringLiteral("error_dialog_copied")),
                                      AppSnackBarType::info);
            },
            LabelTranslation::translate(QStringLiteral("error_dialog_copy")), AppIconData::duziva(0xE513), false,
            true);
        copy->setObjectName(QStringLiteral("errorDialogCopy"));
        column->addWidget(copy);
        column->addSpacing(8);
        // Holds the bare route pointer, so the route has to outlive this button.
        auto *close = new AppPrimaryButton([route] { route->close(); },
                                           LabelTranslation::translate(QStringLiteral("error_dialog_close")));
        close->setObjectName(QStringLiteral("errorDialogClose"));
        close->setExpanded(true);
        column->addWidget(close);
        // The 32 are the column's left and right margins of 16 each, so the content itself is at
        // most 480 wide.
        setMaximumWidth(kMaxContentWidth + 32);
    }
};

} // namespace

QWidget *AppErrorDialog::buildBody(VyrelDialogRoute *route, const QString &message)
{
    return new ErrorDialogBody(route, message);
}

// Looks for the context's own navigator first and falls back to the global one, also for a null
// context. Without either it finishes at once and shows nothing. `message` is taken by value
// because a coroutine keeps its own copy of such a parameter, whereas a reference could dangle
// after a suspension.
QCoro::Task<void> AppErrorDialog::show(QWidget *context, QString message)
{
    AppNavigator *navigator = context ? AppNavigator::of(context, true) : nullptr;
    if (!navigator)
        navigator = NavigationService::navigator();
    if (!navigator)
        co_return;
    // The barrier does not close it: the user has to choose a button.
    auto *route = new VyrelDialogRoute([message](VyrelDialogRoute *r) { return buildBody(r, message); }, false);
    QFuture<QVariant> closed = navigator->push(route);
    // Resumes when the route's future completes, so an awaiting caller continues after the dialog
    // has closed.
    co_await closed;
}

void AppErrorDialog::installAsErrorPresenter()
{
    // The lambda captures nothing on purpose of lifetime: captures belong to the lambda object,
    // while the parameters are copied into the coroutine's frame and survive its suspension.
    AppErrorHandler::setDialogPresenter([](AppNavigator *navigator, QString message) -> QCoro::Task<void> {
        auto showing = AppErrorDialog::show(navigator, message);
        co_await showing;
    });
    AppErrorHandler::setNoticePresenter([](AppNavigator *navigator, QString message) {
        AppSnackBar::show(navigator, message, AppSnackBarType::alert);
    });
}

} // namespace app
