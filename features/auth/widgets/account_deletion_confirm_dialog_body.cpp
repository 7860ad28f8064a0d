/*
 * Asks for the password before an account is deleted and hands it back through the route's result.
 * submit() checks the field, then either closes the sheet with the password at once or, when an
 * attempt was given, starts tryPassword(). That coroutine blocks the ways out while the attempt
 * runs, then closes the sheet or marks the password as wrong. showAccountDeletionConfirmSheet()
 * puts the body in a dialog route and turns the route's untyped result into an optional string.
 */
#include "features/auth/widgets/account_deletion_confirm_dialog_body.h"
#include "features/features_namespace.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/navigation_service.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace features::auth {

namespace {
constexpr char32_t kDeleteGlyph = 0xE872;
const QString kPasswordLabel = QStringLiteral("account_deletion_password_label");
} // namespace

AccountDeletionConfirmDialogBody::AccountDeletionConfirmDialogBody(AccountDeletionAttempt attempt, QWidget *parent)
    : QWidget(parent)
    , attempt_(std::move(attempt))
{
    setObjectName(QStringLiteral("accountDeletionConfirmBody"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("accountDeletionTitle"));
    title_->setWordWrap(true);
    column->addWidget(title_);
    column->addSpacing(8);
    explanation_ = new QLabel(this);
    explanation_->setObjectName(QStringLiteral("accountDeletionExplanation"));
    explanation_->setWordWrap(true);
    column->addWidget(explanation_);
    column->addSpacing(16);

    AppLabeledTextField::Options options;
    options.label = LabelTranslation::translate(kPasswordLabel);
    options.obscure = true;
    options.autofillHints = {QStringLiteral("password")};
    options.autocorrect = false;
    options.suggestions = false;
    options.inputAction = AppTextInputAction::done;
    options.errorsAreTranslationKeys = true;
    // Only an empty text fails, so a single blank passes. The validator returns a key, which fits
    // errorsAreTranslationKeys above.
    options.validator = [](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return QStringLiteral("account_deletion_password_required");
        return std::nullopt;
    };
    options.onSubmitted = [this](const QString &) { submit(); };
    // A password found wrong stays marked until it is edited.
    options.onChanged = [this](const QString &) { password_->setShowError(false); };
    password_ = new AppLabeledTextField(options, this);
    password_->setObjectName(QStringLiteral("accountDeletionPasswordField"));
    column->addWidget(password_);
    column->addSpacing(16);

    confirm_ = new AppDestructiveSecondaryButton([this] { submit(); }, LabelTranslation::translate(QStringLiteral("account_deletion_action")),
                                                 AppIconData::duziva(kDeleteGlyph), this);
    confirm_->setObjectName(QStringLiteral("accountDeletionConfirmButton"));
    confirm_->setExpanded(true);
    // Enter in the password field confirms, as the field's own "done" does.
    AppKeyboard::setDefaultButton(confirm_);
    column->addWidget(confirm_);
    column->addSpacing(8);
    // Closes with an invalid QVariant, which the sheet function reads as no password.
    cancel_ = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this, QVariant()); },
                                     LabelTranslation::translate(QStringLiteral("cancel")), std::nullopt, false, true, 44, this);
    cancel_->setObjectName(QStringLiteral("accountDeletionCancelButton"));
    column->addWidget(cancel_);

    // Registered last because relabel() touches all five child widgets, which must exist by then.
    VyrelThemeScope::followTheme(this, [this] { relabel(); });
    VyrelThemeScope::followLanguage(this, [this] { relabel(); });
}

// Sets the texts again as well as the fonts and colours, so one method serves both a theme and a
// language change. The title and the explanation get their text nowhere else.
void AccountDeletionConfirmDialogBody::relabel()
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    title_->setText(LabelTranslation::translate(QStringLiteral("account_deletion_title")));
    title_->setFont(theme.typography.large().withWeight(600).font());
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.foreground.name()));
    explanation_->setText(LabelTranslation::translate(QStringLiteral("account_deletion_password_confirm")));
    explanation_->setFont(theme.typography.p().withSize(13).font());
    explanation_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.mutedForeground.name()));
    password_->setLabel(LabelTranslation::translate(kPasswordLabel));
    confirm_->setText(LabelTranslation::translate(QStringLiteral("account_deletion_action")));
    cancel_->setText(LabelTranslation::translate(QStringLiteral("cancel")));
}

void AccountDeletionConfirmDialogBody::submit()
{
    // Enter, the field's "done" and the button all end up here; while an attempt runs, a further
    // call is dropped so that the deletion is not started twice.
    if (confirm_->isBusy())
        return;
    // Clears the mark of an earlier wrong password before the field is checked afresh.
    password_->setShowError(false);
    if (!password_->validate())
        return;
    // The password goes on exactly as typed: blanks may be part of it.
    if (!attempt_) {
        AppNavigator::popRouteOf(this, QVariant(password_->text()));
        return;
    }
    DetachedTask::start(tryPassword(password_->text()));
}

// The password is taken by value: the coroutine needs it after the wait, when the caller's
// temporary text is gone.
QCoro::Task<void> AccountDeletionConfirmDialogBody::tryPassword(QString password)
{
    // Watches the widget across the wait, since the members must not be touched once it is
    // destroyed.
    const QPointer<AccountDeletionConfirmDialogBody> self(this);
    confirm_->setBusy(true);
    // Cancel loses its callback and the property asks the route to hold back navigation, so the
    // sheet stays until the attempt has answered.
    cancel_->setOnPressed({});
    setProperty(AppPageRoute::kHoldsBackNavigationProperty, true);
    const bool mayClose = co_await attempt_(password);
    // A deletion that went through has taken the screens down with it.
    if (!self)
        co_return;
    // The three locks are undone for both outcomes: the sheet is about to close, or the user needs
    // it for another try.
    setProperty(AppPageRoute::kHoldsBackNavigationProperty, false);
    confirm_->setBusy(false);
    cancel_->setOnPressed([this] { AppNavigator::popRouteOf(this, QVariant()); });
    if (mayClose) {
        AppNavigator::popRouteOf(this, QVariant(password));
        co_return;
    }
    // A wrong password keeps the sheet open. The error is given as a key, like the validator's,
    // and stays visible until the next edit or submit.
    password_->setErrorText(QStringLiteral("account_deletion_invalid_password"));
    password_->setShowError(true);
    // With the old text selected, the next typed character replaces it.
    password_->editor()->selectAll();
    password_->editor()->setFocus(Qt::OtherFocusReason);
}

QFuture<std::optional<QString>> showAccountDeletionConfirmSheet(QWidget *context, AccountDeletionAttempt attempt)
{
    // The route builds the body through this factory, which holds its own copy of the attempt.
    auto *route = new VyrelDialogRoute([attempt](VyrelDialogRoute *) { return new AccountDeletionConfirmDialogBody(attempt); });
    // The navigator around the context comes first; the global one serves a null context or one
    // outside a navigator.
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        navigator = NavigationService::navigator();
    QFuture<QVariant> result;
    if (navigator) {
        result = navigator->push(route);
    } else {
        // The future is fetched before the delete, as the route cannot be asked afterwards. A
        // pushed route is not deleted here.
        result = route->result();
        delete route;
    }
    return result.then([](const QVariant &value) -> std::optional<QString> {
        // Cancel's invalid value, or a value that is not a string, becomes nullopt.
        if (!value.isValid() || value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    });
}

} // namespace features::auth
