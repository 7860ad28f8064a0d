/*
 * Asks a three-way question in a sheet and turns the answer into an optional action. Each button
 * pops the sheet's route with a QVariant: the action as an int, or an invalid one for cancel. The
 * awaiting coroutine decodes that same form, so both ends must change together.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_unsaved_changes_sheet.h"

#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_sheet_body_chrome.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace features::settings {

namespace {

QWidget *buildBody(QWidget *sheetContext)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("unsavedChangesSheet"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    // The labels are made without a parent; adding them to the column, which is installed on body,
    // makes body their owner.
    auto *title = new QLabel(LabelTranslation::translate(QStringLiteral("unsaved_changes_title")));
    title->setFont(theme.typography.large().font());
    title->setWordWrap(true);
    VyrelThemeScope::colorLabel(title, &VyrelColorScheme::foreground);
    column->addWidget(title);
    auto *message = new QLabel(LabelTranslation::translate(QStringLiteral("unsaved_changes_confirm")));
    message->setFont(theme.typography.p().font());
    message->setWordWrap(true);
    VyrelThemeScope::colorLabel(message, &VyrelColorScheme::mutedForeground);
    column->addWidget(message);
    // This adds to the column's own spacing of 12, so 16 pixels separate the message from the
    // first button.
    column->addSpacing(4);

    // Every button holds a copy of this weak pointer through close, so a click after the sheet's
    // context has gone does nothing.
    const QPointer<QWidget> context(sheetContext);
    // An action whose int value is 0 still makes a valid QVariant, so it can't be mistaken for
    // cancel, which sends an invalid one.
    const auto close = [context](std::optional<SettingsUnsavedChangesAction> action) {
        if (context)
            AppNavigator::popRouteOf(context, action ? QVariant(int(*action)) : QVariant());
    };
    auto *save = new AppPrimaryButton([close] { close(SettingsUnsavedChangesAction::save); },
                                      LabelTranslation::translate(QStringLiteral("save")));
    save->setObjectName(QStringLiteral("unsavedChangesSave"));
    save->setExpanded(true);
    save->setFixedHeight(44);
    column->addWidget(save);
    auto *discard = new AppDestructiveSecondaryButton([close] { close(SettingsUnsavedChangesAction::discard); },
                                                      LabelTranslation::translate(QStringLiteral("exit_without_saving")));
    discard->setObjectName(QStringLiteral("unsavedChangesDiscard"));
    discard->setExpanded(true);
    column->addWidget(discard);
    auto *cancel = new AppSecondaryButton([close] { close(std::nullopt); },
                                          LabelTranslation::translate(QStringLiteral("cancel")), std::nullopt, false,
                                          true, 44);
    cancel->setObjectName(QStringLiteral("unsavedChangesCancel"));
    column->addWidget(cancel);
    // In a full-height side sheet the spare height stays below the buttons: the title and the
    // message sit at the top, not floating in the middle.
    column->addStretch(1);
    AppKeyboard::setDefaultButton(save, body);
    return new AppAdaptiveSheetBodyChrome(body);
}

} // namespace

QCoro::Task<std::optional<SettingsUnsavedChangesAction>> showSettingsUnsavedChangesSheet(QWidget *context)
{
    const QVariant result = co_await AppAdaptiveVyrelSheet::show(context, buildBody);
    // This test must come before toInt(), which gives 0 for an invalid QVariant and would turn a
    // cancel into whichever action has that value.
    if (!result.isValid())
        co_return std::nullopt;
    // The int is the one that close() in buildBody wrote, so the cast gives back the same action.
    co_return static_cast<SettingsUnsavedChangesAction>(result.toInt());
}

} // namespace features::settings
