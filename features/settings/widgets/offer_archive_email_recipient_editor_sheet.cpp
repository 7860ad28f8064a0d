#include "features/features_namespace.h"
#include "features/settings/widgets/offer_archive_email_recipient_editor_sheet.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/sheets/app_form_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/text_parsing_helpers.h"
#include "ui/app/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPointer>
#include <QVBoxLayout>

namespace features::settings {

namespace {
constexpr char32_t kDeleteGlyph = 0xE872;
} // namespace

OfferArchiveEmailRecipientEditorSheet::OfferArchiveEmailRecipientEditorSheet(Config config, QWidget *parent)
    : QWidget(parent)
    , config_(std::move(config))
{
    setObjectName(QStringLiteral("archiveEmailRecipientEditor"));
    AppLabeledTextField::Options options;
    options.label = LabelTranslation::translate(QStringLiteral("email"));
    options.keyboardType = AppKeyboardType::emailAddress;
    options.capitalization = AppTextCapitalization::none;
    options.inputAction = AppTextInputAction::done;
    options.autocorrect = false;
    options.onChanged = [this](const QString &) { refresh(); };
    options.onSubmitted = [this](const QString &) { submit(); };
    email_ = new AppLabeledTextField(options);
    email_->setObjectName(QStringLiteral("archiveEmailRecipientField"));
    email_->setText(config_.initialAddress);
    VyrelThemeScope::followLanguage(email_, [this] { email_->setLabel(LabelTranslation::translate(QStringLiteral("email"))); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(email_);

    confirm_ = new AppLoadingPrimaryButton(false, [this] { submit(); }, LabelTranslation::translate(config_.confirmKey));
    confirm_->setObjectName(QStringLiteral("archiveEmailRecipientConfirm"));
    cancel_ = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this, QVariant()); },
                                     LabelTranslation::translate(QStringLiteral("cancel")));
    cancel_->setObjectName(QStringLiteral("archiveEmailRecipientCancel"));
    if (config_.onDelete) {
        delete_ = new AppDestructiveSecondaryButton(
            [this] { DetachedTask::start(runDelete()); },
            LabelTranslation::translate(QStringLiteral("offer_archive_email_delete_recipient_action")),
            AppIconData::duziva(kDeleteGlyph));
        delete_->setObjectName(QStringLiteral("archiveEmailRecipientDelete"));
    }
    refresh();
}

QFuture<QVariant> OfferArchiveEmailRecipientEditorSheet::show(QWidget *context, Config config)
{
    return AppFormSheet::show(context, [config](QWidget *) -> QWidget * {
        auto *editor = new OfferArchiveEmailRecipientEditorSheet(config);
        return new AppFormSheetFrame(LabelTranslation::translate(config.titleKey), editor,
                                     {editor->confirmButton(), editor->cancelButton()}, editor->deleteButton());
    });
}

bool OfferArchiveEmailRecipientEditorSheet::canConfirm() const
{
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
    const QPointer<OfferArchiveEmailRecipientEditorSheet> self(this);
    const Caught<void> deleted = co_await caught(config_.onDelete(this));
    if (!self)
        co_return;
    deleting_ = false;
    refresh();
    if (deleted.error)
        AppErrorHandler::presentAfterFrame(deleted.error);
}

void OfferArchiveEmailRecipientEditorSheet::refresh()
{
    confirm_->setLoadingState(submitting_);
    confirm_->setEnabled(canConfirm() && !deleting_);
    cancel_->setEnabled(!submitting_ && !deleting_);
    if (delete_)
        delete_->setEnabled(!submitting_ && !deleting_);
}

} // namespace features::settings
