/*
 * Shows a list of options in a popup and hands the chosen one to a callback. The body knows
 * nothing of the callback: it pops its route with the index of the option, or with an invalid
 * value on cancel. showAppEnumPicker puts that body into a dialog or a sheet, and one continuation
 * on the closed future turns the index back into the option for both.
 */
#include "common/common_namespace.h"
#include "common/inputs/show_app_enum_picker.h"

#include "common/inputs/app_enum_picker_option_item.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_popup_aware_sheet.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "common/widgets/vyrel_item_group.h"
#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace common {

namespace {

// Limits the dialog only; the sheet leaves maxHeight at its default.
constexpr int kMaxListHeight = 320;

// Title, the options on one card, and cancel. A choice pops the picker's route with the index
// of the option; cancel pops it with nothing.
class AppEnumPickerBody : public QWidget {
public:
    // Without a titleStyle the heading takes the default below, which is what the sheet uses; the
    // dialog passes a style of its own.
    AppEnumPickerBody(const QString &title, const QList<QVariant> &options,
                      const QVariant &current, const AppEnumLabel &labelOf,
                      std::optional<VyrelTextStyle> titleStyle)
    {
        setObjectName(QStringLiteral("appEnumPickerBody"));
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto *heading = new QLabel(title);
        VyrelTextStyle style = titleStyle.value_or(
            theme.typography.step(4).withWeight(600).withColor(theme.colors.foreground));
        heading->setFont(style.font());
        QPalette palette = heading->palette();
        // A style that names no colour holds an invalid one and falls back to the foreground.
        palette.setColor(QPalette::WindowText, style.color.isValid() ? style.color
                                                                     : theme.colors.foreground);
        heading->setPalette(palette);
        heading->setWordWrap(true);
        column->addWidget(heading);
        column->addSpacing(12);

        auto *group = new VyrelItemGroup;
        group->setObjectName(QStringLiteral("appEnumPickerOptions"));
        for (int i = 0; i < options.size(); ++i) {
            auto *item = new AppEnumPickerOptionItem(labelOf(options.at(i)), QString(),
                                                     options.at(i) == current, {});
            // The item's own callback is left empty and the tap is taken from the signal. The
            // index is the result rather than the option, so an option that is itself an invalid
            // QVariant can still be told from cancel.
            QObject::connect(item, &QAbstractButton::clicked, this,
                             [this, i] { AppNavigator::popRouteOf(this, i); });
            group->addRow(item);
        }
        column->addWidget(group);
        column->addSpacing(12);

        auto *cancel = new AppSecondaryButton(
            [this] { AppNavigator::popRouteOf(this, QVariant()); },
            LabelTranslation::translate(QStringLiteral("cancel")), std::nullopt, false, true, 44);
        column->addWidget(cancel);
    }
};

// A null context, or one with no navigator around it, gets the navigator of the service. That can
// be null too, so the caller has to check the result.
AppNavigator *navigatorFor(QWidget *context)
{
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    return navigator ? navigator : NavigationService::navigator();
}

} // namespace

// onChosen runs in the continuation, after the picker has closed and before the returned future
// completes. Code that waits for the future therefore finds the choice already handled.
QFuture<void> showAppEnumPicker(QWidget *context, const QString &title,
                                const QList<QVariant> &options, const QVariant &current,
                                AppEnumLabel labelOf, AppEnumChoice onChosen)
{
    if (options.isEmpty())
        return QtFuture::makeReadyFuture();

    QFuture<QVariant> closed;
    // Both builders capture by value, so they hold their own copies of the title, the options and
    // the label function and do not depend on when they are called.
    if (isAppPopupRoute(context)) {
        // Inside a sheet: a dialog, so that sheets never stack on sheets.
        auto *route = new VyrelDialogRoute([=](VyrelDialogRoute *) -> QWidget * {
            const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
            auto *body = new AppEnumPickerBody(
                title, options, current, labelOf,
                theme.typography.step(7).withWeight(600).withColor(theme.colors.foreground));
            AppShrinkWrappedSheetBodyOptions wrap;
            wrap.maxHeight = kMaxListHeight;
            wrap.scrollObjectName = QStringLiteral("appEnumPickerScroll");
            wrap.chrome = false;
            return appShrinkWrappedSheetBody(body, wrap);
        });
        AppNavigator *navigator = navigatorFor(context);
        if (!navigator)
            return QtFuture::makeReadyFuture();
        closed = navigator->push(route);
    } else {
        closed = AppAdaptiveVyrelSheet::show(context, [=](QWidget *) -> QWidget * {
            auto *body = new AppEnumPickerBody(title, options, current, labelOf, std::nullopt);
            AppShrinkWrappedSheetBodyOptions wrap;
            wrap.scrollObjectName = QStringLiteral("appEnumPickerScroll");
            wrap.topAligned = true;
            return appShrinkWrappedSheetBody(body, wrap);
        });
    }
    // Passing qApp as the context runs the continuation in the application object's thread, where
    // the callback may touch widgets.
    return closed.then(qApp, [options, onChosen](const QVariant &result) {
        // An index of 0 is still a valid QVariant, so the first option is not mistaken for a
        // cancel.
        if (!result.isValid() || !onChosen)
            return;
        const int index = result.toInt();
        // With three options only 0, 1 and 2 reach the callback.
        if (index >= 0 && index < options.size())
            onChosen(options.at(index));
    });
}

} // namespace common
