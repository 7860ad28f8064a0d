/*
 * Keeps an editor's fields, its buttons and a running write in step. A subclass fills the column
 * and calls addActions while it is being built; show() then hands the buttons to the form frame,
 * which places them under the fields. Edits and writes both end in the subclass's refresh(), which
 * is expected to pass its verdict to refreshActions. Closing goes through the navigator, and the
 * popped value tells the caller of show() whether something was stored.
 */
#include "common/common_namespace.h"
#include "common/widgets/sheets/app_list_item_editor_sheet.h"

#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_haptics.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_secondary_button_expanded.h"
#include "common/widgets/sheets/app_action_confirm_sheet.h"
#include "common/widgets/sheets/app_form_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/app_icon_data.h"

#include <QCoroFuture>
#include <QVBoxLayout>

namespace common {

namespace {
constexpr char32_t kDeleteGlyph = 0xE872;
constexpr qreal kCancelHeight = 44;
} // namespace

AppListItemEditorSheet::AppListItemEditorSheet(const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , column_(new QVBoxLayout(this))
{
    setObjectName(objectName);
    column_->setContentsMargins(0, 0, 0, 0);
}

QFuture<QVariant> AppListItemEditorSheet::show(QWidget *context, const QString &titleKey,
                                               std::function<AppListItemEditorSheet *()> build)
{
    return AppFormSheet::show(context, [titleKey, build = std::move(build)](QWidget *) -> QWidget * {
        AppListItemEditorSheet *editor = build();
        // The buttons are read right after `build` returns, so addActions must have run by then:
        // the frame dereferences confirm and cancel without a null check. A null delete button is
        // simply left out.
        return new AppFormSheetFrame(LabelTranslation::translate(titleKey), editor, {editor->confirm_, editor->cancel_},
                                     editor->delete_);
    });
}

AppLabeledTextField *AppListItemEditorSheet::addNameField(AppLabeledTextField::Options options, const QString &objectName,
                                                          const QString &text, std::function<void(const QString &)> onEdited)
{
    options.onChanged = [this, onEdited = std::move(onEdited)](const QString &changed) {
        // `onEdited` runs first so that refresh() judges the value the subclass has just stored.
        // This replaces any onChanged the caller set in `options`.
        if (onEdited)
            onEdited(changed);
        refresh();
    };
    auto *field = new AppLabeledTextField(options);
    field->setObjectName(objectName);
    field->setText(text);
    column_->addWidget(field);
    return field;
}

void AppListItemEditorSheet::addActions(const Actions &actions)
{
    confirm_ = new AppLoadingPrimaryButton(false, actions.onConfirm, LabelTranslation::translate(actions.confirmKey));
    if (!actions.compact)
        confirm_->setExpanded(true);
    confirm_->setObjectName(actions.objectNamePrefix + QStringLiteral("Confirm"));
    // An invalid QVariant is also what a dismissed sheet yields, so callers treat cancel and
    // dismissal alike.
    const auto close = [this] { AppNavigator::popRouteOf(this, QVariant()); };
    const QString cancelText = LabelTranslation::translate(QStringLiteral("cancel"));
    cancel_ = actions.compact ? new AppSecondaryButton(close, cancelText)
                              : new AppSecondaryButtonExpanded(close, cancelText, kCancelHeight);
    cancel_->setObjectName(actions.objectNamePrefix + QStringLiteral("Cancel"));
    if (actions.onDelete) {
        delete_ = new AppDestructiveSecondaryButton(actions.onDelete, LabelTranslation::translate(actions.deleteKey),
                                                    AppIconData::duziva(kDeleteGlyph));
        delete_->setObjectName(actions.objectNamePrefix + QStringLiteral("Delete"));
    }
}

void AppListItemEditorSheet::refreshActions(bool canConfirm, bool busy)
{
    // refresh() may run before addActions has made the buttons. Confirm stands for cancel too, as
    // both are made in the same call; delete is optional and has its own check.
    if (!confirm_)
        return;
    confirm_->setLoadingState(submitting_);
    confirm_->setEnabled(canConfirm && !submitting_ && !busy);
    cancel_->setEnabled(!submitting_ && !busy);
    if (delete_)
        delete_->setEnabled(!submitting_ && !busy);
}

// `write` is taken by value so that it lives in the coroutine's frame; a reference could dangle
// once the caller returns at the first suspension.
QCoro::Task<void> AppListItemEditorSheet::submitWrite(std::function<QCoro::Task<bool>()> write)
{
    // Set before refresh(), which reads it to disable the buttons and show the loading state.
    submitting_ = true;
    refresh();
    co_await whileAlive(this, yieldToUi());
    const Caught<bool> written = co_await whileAlive(this, caught(write()));
    // Cleared before the outcome is looked at, so the buttons come back after a failure or a
    // refusal as well.
    submitting_ = false;
    refresh();
    if (written.error) {
        AppErrorHandler::presentAfterFrame(written.error);
        co_return;
    }
    // The value is read only once an error has been ruled out. False keeps the sheet open.
    if (*written.value)
        AppNavigator::popRouteOf(this, QVariant(true));
}

QCoro::Task<void> AppListItemEditorSheet::confirmDelete(std::function<QCoro::Task<void>()> onDelete, QString actionKey,
                                                        QString titleKey, QString confirmKey)
{
    const bool confirmed = co_await whileAlive(
        this, showAppActionConfirmSheet(this, AppIconData::duziva(kDeleteGlyph), actionKey, titleKey, confirmKey));
    if (!confirmed)
        co_return;
    // The sheet closes before the deletion runs, and nothing after this line uses the editor:
    // `onDelete` lives in the coroutine's frame. If it throws, the success haptic is skipped.
    AppNavigator::popRouteOf(this, QVariant());
    co_await onDelete();
    co_await AppHaptics::success();
}

} // namespace common
