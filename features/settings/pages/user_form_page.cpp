/*
 * Builds the user form and carries an edit from the fields to the save handler. The constructor
 * creates the controller first, because it and the edit policies decide which cards and fields
 * exist or are read-only. Edits to fields, photo and permissions call refresh(), and input()
 * gathers texts and photo state for both the save rule and the write. The save button and the
 * unsaved-changes guard share saveUser(), which works on a snapshot; its success callback sets
 * saved_, after which hasUnsavedChanges() answers false.
 */
#include "features/features_namespace.h"
#include "features/settings/pages/user_form_page.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_shake.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "core/utils/text_parsing_helpers.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/settings/controllers/user_form_save_handler.h"
#include "features/settings/utils/user_admin_widget_hooks.h"
#include "features/settings/widgets/settings_grouped_section_card.h"
#include "features/settings/widgets/settings_sub_page_header.h"
#include "features/settings/widgets/settings_unsaved_changes_guard.h"
#include "features/settings/widgets/user_form_activation_card.h"
#include "features/settings/widgets/user_form_activation_handler.h"
#include "features/settings/widgets/user_form_change_password_section.h"
#include "features/settings/widgets/user_form_page_body.h"
#include "features/settings/widgets/user_form_permissions_card.h"
#include "features/settings/widgets/user_form_session_card.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

namespace features::settings {

namespace {

constexpr int kNameMaxLength = 25;

std::optional<QString> validateEmail(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("required_field");
    if (!TextParsingHelpers::isValidEmail(text.trimmed()))
        return QStringLiteral("invalid_email");
    return std::nullopt;
}

// Takes the task by value, so the coroutine owns the save until it is done. Saved without a
// message becomes user_saved; saved with a message keeps that message; a failed save passes
// through as it is, even when its key is empty.
QCoro::Task<SettingsForm::SaveOutcome> asSaveOutcome(QCoro::Task<UserFormSaveOutcome> save)
{
    const UserFormSaveOutcome outcome = co_await std::move(save);
    if (outcome.saved && outcome.messageKey.isEmpty())
        co_return SettingsForm::SaveOutcome{true, QStringLiteral("user_saved")};
    co_return SettingsForm::SaveOutcome{outcome.saved, outcome.messageKey};
}

void followLabel(AppLabeledTextField *field, const QString &key)
{
    VyrelThemeScope::followLanguage(field, [field, key] { field->setLabel(LabelTranslation::translate(key)); });
}

} // namespace

// user_ is declared before controller_, so it is set first and the controller reads the member;
// the parameter is already moved from by then. Swapping the two declarations would hand the
// controller an unset value.
UserFormPage::UserFormPage(std::optional<auth::AppUser> user, QWidget *parent)
    : SettingsForm(parent)
    , user_(std::move(user))
    , controller_(std::make_shared<UserFormController>(user_, auth::AuthController::instance().currentUser()))
{
    setObjectName(QStringLiteral("userFormPage"));
    if (user_)
        storedPhoto_ = user_->profilePhotoBase64();
    const std::optional<auth::AppUser> &actor = controller_->actor();

    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("userForm"));
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(16);
    formColumn->addWidget(buildInfoCard());

    // The activation card goes straight into the form column. The three optional parts below are
    // only created here and are handed to UserFormPageBody, which gets null for those the rights
    // do not allow.
    if (user_ && UserFormActivationHandler::canChangeActivation(actor, user_)) {
        activationCard_ = new UserFormActivationCard(*user_);
        formColumn->addWidget(activationCard_);
        activationCard_->load();
    }
    if (controller_->canEditPermissions()) {
        const std::shared_ptr<UserFormController> controller = controller_;
        permissionsCard_ = new UserFormPermissionsCard(controller_->permissions, [this, controller](const auth::UserFormPermissions &next) {
            controller->permissions = next;
            refresh();
        });
    }
    if (user_ && auth::UserEditPolicy::canShareConfiguratorPrice(actor)) {
        sessionCard_ = new UserFormSessionCard;
        sessionCard_->startWatching(actor, *user_);
    }
    if (user_ && auth::UserEditPolicy::isSelf(actor, *user_))
        passwordSection_ = new UserFormChangePasswordSection;

    AppLoadingPrimaryButton *save = addSaveButton(formColumn, QStringLiteral("userFormSaveButton"), [this] { DetachedTask::start(saveUser()); });
    body_ = new UserFormPageBody(attachForm(form), formColumn, save, permissionsCard_, sessionCard_, passwordSection_);

    auto *scaffold = new AppPageScaffold(body_, new SettingsSubPageHeader(user_ ? QStringLiteral("edit_user") : QStringLiteral("add_user")));
    guard_ = new SettingsUnsavedChangesGuard([this] { return hasUnsavedChanges(); }, [this] { return saveUser(); }, scaffold);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(guard_);
    // Until a navigator shows it (and focuses its first field) the focus stays inside the form.
    body_->setFocus(Qt::OtherFocusReason);
    refresh();
}

UserFormPage::~UserFormPage() = default;

QWidget *UserFormPage::buildInfoCard()
{
    auto *info = new QWidget;
    auto *column = new QVBoxLayout(info);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(10);

    const bool photoEditable = controller_->canEditProfilePhoto();
    // An actor who may not change the photo still gets the picker when the record has one;
    // refreshSections() then sets enabled to false. A new user's form without photo rights gets no
    // picker.
    const bool photoToShow = user_ && (user_->profilePhotoUrl() || user_->profilePhotoBase64());
    if (photoEditable || photoToShow) {
        photoPicker_ = UserAdminWidgetHooks::createPhotoPicker([this](const QByteArray &bytes) { handlePendingProfilePhotoChanged(bytes); },
                                                               [this] { handleRemoveProfilePhotoRequested(); });
        if (photoPicker_) {
            photoPicker_->setObjectName(QStringLiteral("userFormPhotoPicker"));
            column->addWidget(photoPicker_, 0, Qt::AlignHCenter);
        }
    }

    AppLabeledTextField::Options name;
    name.label = LabelTranslation::translate(QStringLiteral("user_name"));
    name.capitalization = AppTextCapitalization::words;
    name.maxLength = kNameMaxLength;
    name.readOnly = !controller_->canEditName();
    name.validator = [](const QString &text) { return UserFormController::validateName(text); };
    name.errorsAreTranslationKeys = true;
    name.onChanged = [this](const QString &) { refresh(); };
    name_ = new AppLabeledTextField(name);
    name_->setObjectName(QStringLiteral("userNameField"));
    followLabel(name_, QStringLiteral("user_name"));
    if (user_)
        name_->setText(user_->name());
    column->addWidget(name_);

    AppLabeledTextField::Options email;
    email.label = LabelTranslation::translate(QStringLiteral("email"));
    email.keyboardType = AppKeyboardType::emailAddress;
    email.autofillHints = {QStringLiteral("email")};
    email.autocorrect = false;
    email.readOnly = !controller_->canEditEmail();
    email.validator = validateEmail;
    email.errorsAreTranslationKeys = true;
    email.onChanged = [this](const QString &) { refresh(); };
    email_ = new AppLabeledTextField(email);
    email_->setObjectName(QStringLiteral("userEmailField"));
    followLabel(email_, QStringLiteral("email"));
    if (user_)
        email_->setText(user_->email());
    column->addWidget(email_);

    // These two fields exist only when requiresAuthProvisioning() holds; otherwise password_ and
    // confirmation_ stay null and input() reports empty strings.
    if (controller_->requiresAuthProvisioning()) {
        AppLabeledTextField::Options password;
        password.label = LabelTranslation::translate(QStringLiteral("user_temporary_password"));
        password.obscure = true;
        password.autofillHints = {QStringLiteral("password")};
        password.autocorrect = false;
        password.validator = [](const QString &text) { return UserFormController::validateTemporaryPassword(text); };
        password.errorsAreTranslationKeys = true;
        password.onChanged = [this](const QString &) { refresh(); };
        password_ = new AppLabeledTextField(password);
        password_->setObjectName(QStringLiteral("userTemporaryPasswordField"));
        followLabel(password_, QStringLiteral("user_temporary_password"));
        column->addWidget(password_);

        AppLabeledTextField::Options confirmation;
        confirmation.label = LabelTranslation::translate(QStringLiteral("user_confirm_password"));
        confirmation.obscure = true;
        confirmation.autofillHints = {QStringLiteral("password")};
        confirmation.autocorrect = false;
        confirmation.inputAction = AppTextInputAction::done;
        // Reads password_ at validation time rather than a copy, so a password changed after the
        // confirmation was typed is compared by its current text.
        confirmation.validator = [this](const QString &text) {
            return UserFormController::validatePasswordConfirmation(password_ ? password_->text() : QString(), text);
        };
        confirmation.errorsAreTranslationKeys = true;
        confirmation.onChanged = [this](const QString &) { refresh(); };
        confirmation_ = new AppLabeledTextField(confirmation);
        confirmation_->setObjectName(QStringLiteral("userConfirmPasswordField"));
        followLabel(confirmation_, QStringLiteral("user_confirm_password"));
        column->addWidget(confirmation_);
    }
    auto *card = new SettingsGroupedSectionCard(QStringLiteral("user_info_title"), info);
    card->setObjectName(QStringLiteral("userFormInfoCard"));
    return card;
}

// One snapshot serves both the save rule and the write. The null checks let it run before
// buildInfoCard() has created all the fields, and cover password fields that are not created at
// all. Texts are passed on untrimmed.
UserFormInput UserFormPage::input() const
{
    UserFormInput in;
    in.name = name_ ? name_->text() : QString();
    in.email = email_ ? email_->text() : QString();
    in.temporaryPassword = password_ ? password_->text() : QString();
    in.confirmation = confirmation_ ? confirmation_->text() : QString();
    in.pendingPhoto = pendingPhoto_;
    in.removePhoto = removePhoto_;
    return in;
}

bool UserFormPage::canSave() const
{
    return controller_->canSave(input());
}

bool UserFormPage::isSaveEnabled() const
{
    // While a save runs this is false whatever the fields hold. That also makes
    // hasUnsavedChanges() false, so the guard has nothing to ask about in the middle of a write.
    return !saving_ && canSave();
}

bool UserFormPage::hasUnsavedChanges() const
{
    // Once saved the page closes with nothing left to ask about, though the fields still differ
    // from the record it opened with.
    return !saved_ && isSaveEnabled();
}

void UserFormPage::refreshSections()
{
    // name_ is read without a null check, so no refresh may run between creating the picker and
    // assigning name_ in buildInfoCard(). The stored name is set after that assignment, so a
    // change callback fired by it would find the field.
    if (photoPicker_) {
        UserAdminWidgetHooks::PhotoPickerState state;
        state.displayName = name_->text();
        // A pending or removed photo replaces the stored link.
        if (pendingPhoto_.isEmpty() && !removePhoto_ && user_)
            state.photoUrl = user_->profilePhotoUrl();
        state.photoBase64 = removePhoto_ ? std::nullopt : storedPhoto_;
        if (!pendingPhoto_.isEmpty())
            state.pendingBytes = pendingPhoto_;
        // The picker's actions only where the photo may be changed.
        state.enabled = controller_->canEditProfilePhoto();
        UserAdminWidgetHooks::updatePhotoPicker(photoPicker_, state);
    }
}

// The last photo action wins: picking withdraws a pending removal. storedPhoto_ is not restored,
// so after a removal and then a pick, pendingPhoto_ is set, removePhoto_ is false and storedPhoto_
// is empty.
void UserFormPage::handlePendingProfilePhotoChanged(const QByteArray &bytes)
{
    pendingPhoto_ = bytes;
    removePhoto_ = false;
    refresh();
}

// Clearing pendingPhoto_ keeps a picked image from outliving the removal, and resetting
// storedPhoto_ makes a following save see no current photo.
void UserFormPage::handleRemoveProfilePhotoRequested()
{
    pendingPhoto_.clear();
    removePhoto_ = true;
    storedPhoto_.reset();
    refresh();
}

QCoro::Task<void> UserFormPage::saveUser()
{
    // beginSave() is the gate for button and guard alike; when it refuses, the fields are not read
    // and nothing is written.
    if (!beginSave())
        co_return;
    // The write holds the input and the photo by value, so later typing cannot alter what is
    // saved. The controller is shared, not copied: the pointer keeps it alive for the write
    // without going through the page.
    const std::shared_ptr<UserFormController> controller = controller_;
    const UserFormInput in = input();
    const std::optional<QString> currentPhoto = storedPhoto_;
    std::function<QCoro::Task<SaveOutcome>()> write = [controller, in, currentPhoto] {
        return asSaveOutcome(UserFormSaveHandler::save(*controller, in, currentPhoto));
    };
    std::function<void()> onSaved = [this] { saved_ = true; };
    co_await runSave(std::move(write), std::move(onSaved));
}

} // namespace features::settings
