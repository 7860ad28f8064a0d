/*
 * Runs a small form over one text field whose two actions, confirm and delete, are callbacks from
 * the config. submit() and runDelete() share the flags submitting_ and deleting_: both return at
 * once while either is set, so the two can't overlap. They call refresh() after each change of a
 * flag, because that is where the buttons are given their state. An accepted address closes the
 * sheet with the result true, while closing after a delete is left to the callback.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/offer_archive_email_recipient_editor_sheet.h"

#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "core/utils/text_parsing_helpers.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace features::settings {

OfferArchiveEmailRecipientEditorSheet::OfferArchiveEmailRecipientEditorSheet(Config config, QWidget *parent)
    : AppListItemEditorSheet(QStringLiteral("archiveEmailRecipientEditor"), parent)
    , config_(std::move(config))
{
    AppLabeledTextField::Options options;
    options.label = LabelTranslation::translate(QStringLiteral("email"));
    options.keyboardType = AppKeyboardType::emailAddress;
    options.capitalization = AppTextCapitalization::none;
    options.inputAction = AppTextInputAction::done;
    options.autocorrect = false;
    options.onSubmitted = [this](const QString &) { submit(); };
    email_ = addNameField(options, QStringLiteral("archiveEmailRecipientField"), config_.initialAddress);
    VyrelThemeScope::followLanguage(email_, [this] { email_->setLabel(LabelTranslation::translate(QStringLiteral("email"))); });

    Actions actions;
    actions.objectNamePrefix = QStringLiteral("archiveEmailRecipient");
    actions.confirmKey = config_.confirmKey;
    actions.onConfirm = [this] { submit(); };
    // The action stays unset when the config has no delete callback, which is the case for adding.
    if (config_.onDelete)
        actions.onDelete = [this] { DetachedTask::start(runDelete()); };
    actions.deleteKey = QStringLiteral("offer_archive_email_delete_recipient_action");
    actions.compact = true;
    addActions(actions);
    refresh();
}

QFuture<QVariant> OfferArchiveEmailRecipientEditorSheet::show(QWidget *context, Config config)
{
    return AppListItemEditorSheet::show(context, config.titleKey,
                                        [config] { return new OfferArchiveEmailRecipientEditorSheet(config); });
}

bool OfferArchiveEmailRecipientEditorSheet::canConfirm() const
{
    // Spaces around the address are ignored here and cut again in submit(), so the text checked is
    // the text handed on; a field of blanks counts as empty.
    const QString trimmed = email_->text().trimmed();
    return !trimmed.isEmpty() && TextParsingHelpers::isValidEmail(trimmed);
}

void OfferArchiveEmailRecipientEditorSheet::submit()
{
    if (!canConfirm() || submitting_ || deleting_)
        return;
    submitting_ = true;
    refresh();
    bool accepted = false;
    // An exception is held until submitting_ is cleared and the buttons are refreshed, so a
    // failing callback can't leave the sheet locked.
    std::exception_ptr failure;
    try {
        accepted = config_.onSubmit && config_.onSubmit(email_->text().trimmed());
    } catch (...) {
        failure = std::current_exception();
    }
    submitting_ = false;
    refresh();
    if (failure) {
        AppErrorHandler::presentAfterFrame(failure);
        return;
    }
    if (accepted) {
        AppNavigator::popRouteOf(this, QVariant(true));
        return;
    }
    AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("invalid_email")), AppSnackBarType::alert);
}

QCoro::Task<void> OfferArchiveEmailRecipientEditorSheet::runDelete()
{
    if (!config_.onDelete || submitting_ || deleting_)
        co_return;
    deleting_ = true;
    refresh();
    // The wait is bound to the sheet because the callback receives the sheet and may close it, and
    // the lines after the wait write to its members.
    const Caught<void> deleted = co_await whileAlive(this, caught(config_.onDelete(this)));
    deleting_ = false;
    refresh();
    if (deleted.error)
        AppErrorHandler::presentAfterFrame(deleted.error);
}

void OfferArchiveEmailRecipientEditorSheet::refresh()
{
    refreshActions(canConfirm(), deleting_);
}

} // namespace features::settings
