#include "features/features_namespace.h"
#include "features/settings/widgets/user_form_change_password_section.h"

#include "cloud/firebase_exception.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "features/auth/controllers/change_password_controller.h"
#include "features/settings/widgets/settings_grouped_section_card.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <array>

namespace features::settings {

namespace {

// The alert for a failed change; the back end's codes for a wrong current password and a weak
// new one have messages of their own.
QString failureKey(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const cloud::FirebaseException &e) {
        if (e.code() == QLatin1String("wrong-password") || e.code() == QLatin1String("invalid-credential"))
            return QStringLiteral("change_password_error_wrong_current");
        if (e.code() == QLatin1String("weak-password"))
            return QStringLiteral("password_min_length");
    } catch (...) {
    }
    return QStringLiteral("change_password_error_generic");
}

} // namespace

struct UserFormChangePasswordSection::Parts {
    std::array<AppLabeledTextField *, 3> fields{};
    AppLoadingPrimaryButton *submit = nullptr;
    auth::ChangePasswordController controller;
    bool busy = false;

    AppLabeledTextField *current() const { return fields[0]; }
    AppLabeledTextField *fresh() const { return fields[1]; }
    AppLabeledTextField *confirmation() const { return fields[2]; }
};

UserFormChangePasswordSection::UserFormChangePasswordSection(QWidget *parent)
    : QWidget(parent)
    , parts_(std::make_unique<Parts>())
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    const std::array<const char *, 3> labels = {"change_password_current", "change_password_new", "change_password_confirm"};
    const std::array<AppLabeledTextField::Validator, 3> validators = {
        [](const QString &text) { return auth::ChangePasswordController::validateCurrentPassword(text); },
        [](const QString &text) { return auth::ChangePasswordController::validateNewPassword(text); },
        // Against what the new-password field holds when the form validates.
        [this](const QString &text) {
            return auth::ChangePasswordController::validateConfirmPassword(parts_->fresh()->text(), text);
        }};
    for (int i = 0; i < 3; ++i) {
        AppLabeledTextField::Options options;
        options.label = LabelTranslation::translate(QString::fromLatin1(labels[i]));
        options.obscure = true;
        options.autofillHints = {QStringLiteral("password")};
        options.validator = validators[i];
        options.errorsAreTranslationKeys = true;
        parts_->fields[i] = new AppLabeledTextField(options);
        connect(parts_->fields[i], &AppLabeledTextField::textChanged, this, [this] {
            parts_->submit->setEnabled(canSubmit() && !parts_->busy);
        });
        column->addWidget(parts_->fields[i]);
    }
    auto *note = new QLabel;
    note->setWordWrap(true);
    VyrelThemeScope::translateLabel(note, QStringLiteral("change_password_subtitle"));
    VyrelThemeScope::followTheme(note, [note] {
        note->setFont(VyrelThemeScope::current().typography.step(4).withSize(11).withWeight(400).font());
    });
    VyrelThemeScope::colorLabel(note, &VyrelColorScheme::mutedForeground);
    column->addWidget(note);
    parts_->submit = new AppLoadingPrimaryButton(false, [this] { submit(); },
                                                 LabelTranslation::translate(QStringLiteral("change_password_submit")));
    parts_->submit->setObjectName(QStringLiteral("userFormChangePasswordSubmit"));
    parts_->submit->setEnabled(false);
    column->addWidget(parts_->submit);

    VyrelThemeScope::followLanguage(this, [this, labels] {
        for (int i = 0; i < 3; ++i)
            parts_->fields[i]->setLabel(LabelTranslation::translate(QString::fromLatin1(labels[i])));
        parts_->submit->setText(LabelTranslation::translate(QStringLiteral("change_password_submit")));
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsGroupedSectionCard(QStringLiteral("change_password_title"), body));
}

UserFormChangePasswordSection::~UserFormChangePasswordSection() = default;

bool UserFormChangePasswordSection::canSubmit() const
{
    return auth::ChangePasswordController::canSubmit(parts_->confirmation()->text(), parts_->current()->text(),
                                                     parts_->fresh()->text());
}

void UserFormChangePasswordSection::submit()
{
    if (parts_->busy)
        return;
    bool valid = true;
    for (AppLabeledTextField *field : parts_->fields)
        valid = field->validate() && valid;
    if (!valid)
        return;
    parts_->busy = true;
    parts_->submit->setLoadingState(true);
    DetachedTask::start([](QPointer<UserFormChangePasswordSection> self, QString current, QString fresh) -> QCoro::Task<void> {
        co_await yieldToUi();
        if (!self)
            co_return;
        const Caught<void> changed = co_await caught(self->parts_->controller.submit(current, fresh));
        if (!self)
            co_return;
        self->parts_->busy = false;
        self->parts_->submit->setLoadingState(false);
        if (changed.error) {
            // The fields keep what was typed.
            AppSnackBar::show(self, LabelTranslation::translate(failureKey(changed.error)), AppSnackBarType::alert);
            self->parts_->submit->setEnabled(self->canSubmit());
            Q_EMIT self->submitFinished(false);
            co_return;
        }
        for (AppLabeledTextField *field : self->parts_->fields) {
            field->setText(QString());
            field->setShowError(false);
        }
        self->parts_->submit->setEnabled(false);
        AppSnackBar::show(self, LabelTranslation::translate(QStringLiteral("change_password_success")), AppSnackBarType::info);
        Q_EMIT self->submitFinished(true);
    }(QPointer<UserFormChangePasswordSection>(this), parts_->current()->text(), parts_->fresh()->text()));
}

} // namespace features::settings
