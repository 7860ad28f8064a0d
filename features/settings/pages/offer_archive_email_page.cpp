/*
 * Edits the mail server, encryption and recipient settings of the offer archive through one shared
 * controller. The controller is loaded under a time limit; success builds the form, failure shows
 * a message and closes the page. Every edit is written to the controller first and followed by a
 * refresh, which copies the controller's state back into switches, captions and the recipient
 * list. Recipients are added, changed and removed through a sheet whose callbacks work on the same
 * controller. Since loads, saves and sheets can outlast the page, they hold the controller by
 * shared pointer and check that the page still exists.
 */
#include "features/features_namespace.h"
#include "features/settings/pages/offer_archive_email_page.h"

#include "cloud/back_end_exception.h"
#include "common/dashboard/dashboard_list_card.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/selection/app_switch.h"
#include "common/selection/app_switch_row.h"
#include "common/widgets/app_list_divider.h"
#include "common/widgets/app_loading_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/sheets/app_action_confirm_sheet.h"
#include "core/localization/label_translation.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/services/network_controller.h"
#include "core/utils/app_clock.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_description.h"
#include "core/utils/timeout_exception.h"
#include "core/utils/while_alive.h"
#include "features/settings/utils/offer_archive_email_form_validators.h"
#include "features/settings/utils/offer_settings_access_policy.h"
#include "features/settings/utils/offer_settings_page_gate.h"
#include "features/settings/widgets/offer_archive_email_recipient_editor_sheet.h"
#include "features/settings/widgets/offer_archive_email_recipients_section.h"
#include "features/settings/widgets/settings_grouped_section_card.h"
#include "features/settings/widgets/settings_warning_banner.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace features::settings {

namespace {

constexpr int kFieldSpacing = 10;
constexpr char32_t kDeleteGlyph = 0xE872;

// The font is set inside the theme callback, since it is derived from the theme's typography and
// has to be derived again when the theme changes.
QLabel *captionLabel(const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(true);
    VyrelThemeScope::followTheme(label, [label] {
        label->setFont(VyrelThemeScope::current().typography.step(4).withSize(11).withWeight(400).font());
    });
    VyrelThemeScope::colorLabel(label, &VyrelColorScheme::mutedForeground);
    return label;
}

} // namespace

// The access policy is asked here as well as in open(), so a page constructed directly still gets
// the answer for the signed-in user. The controller is a shared pointer because coroutines and
// sheet callbacks keep their own copies of it.
OfferArchiveEmailPage::OfferArchiveEmailPage(QWidget *parent)
    : SettingsFormPage({QStringLiteral("offerArchiveEmailPage"), QStringLiteral("offer_archive_email_title"),
                        OfferSettingsAccessPolicy::currentUserCanManageArchiveEmail(), QStringLiteral("offer_settings_root_only"),
                        {56, 64, 64, 64, 64, 64, 120, 96, 48}, QStringLiteral("archiveEmailForm"), QStringLiteral("archiveEmailSave")},
                       parent)
    , controller_(std::make_shared<OfferArchiveEmailController>())
{
    startLoading();
}

OfferArchiveEmailPage::~OfferArchiveEmailPage() = default;

// The page is handed over as a factory instead of an object, leaving it to the gate whether one is
// built at all.
QCoro::Task<void> OfferArchiveEmailPage::open(QWidget *context)
{
    return OfferSettingsPageGate::open(context, OfferSettingsAccessPolicy::currentUserCanManageArchiveEmail(), QStringLiteral("offer_settings_root_only"),
                                       [] { return new OfferArchiveEmailPage; });
}

// A page outside any route counts as mounted; inside one, the route has to be active. The
// coroutines ask this after a wait, because a page that was left can still exist as an object for
// a while.
bool OfferArchiveEmailPage::isMounted() const
{
    const AppRoute *route = AppRoute::of(this);
    return !route || route->isActive();
}

QCoro::Task<void> OfferArchiveEmailPage::load()
{
    // The local copy keeps the controller alive for the whole load, even if the page and its own
    // pointer go first.
    const std::shared_ptr<OfferArchiveEmailController> controller = controller_;
    // The limit covers the controller's entire load. Running out of time is reported as a
    // TimeoutException, which is sorted with the connectivity failures below.
    QCoro::Task<void> limited =
        AppClock::instance().withTimeout(controller->load(), std::chrono::milliseconds(kLoadTimeout));
    const Caught<void> loaded = co_await whileAlive(this, caught(std::move(limited)));
    // The user has left while the load ran: no form is built, no message appears and no route is
    // popped, as the pop was meant for a page still on display.
    if (!isMounted())
        co_return;
    // Cleared for both outcomes, and before the form is built.
    loading_ = false;
    if (!loaded.error) {
        buildForm();
        co_return;
    }
    // The stored exception is thrown again just to sort it by type. A blocked connection and a
    // timeout both count as an unreachable database; anything else gets the general message. The
    // empty catch-all is needed so that those other failures stay inside this function and the
    // page still closes.
    bool unreachable = false;
    try {
        std::rethrow_exception(loaded.error);
    } catch (const FirebaseConnectivityBlockedException &) {
        unreachable = true;
    } catch (const TimeoutException &) {
        unreachable = true;
    } catch (...) {
    }
    closeAfterLoadFailure(unreachable ? QStringLiteral("connectivity_database_unreachable_message")
                                      : QStringLiteral("login_error_firestore_unavailable"));
}

// The message is shown while the page is still on its route, because the page is the widget it is
// shown from. After the pop nothing here touches the page again; the connectivity check runs on
// its own and is not waited for.
void OfferArchiveEmailPage::closeAfterLoadFailure(const QString &messageKey)
{
    AppSnackBar::show(this, LabelTranslation::translate(messageKey), AppSnackBarType::alert);
    AppNavigator::popRouteOf(this);
    DetachedTask::start(NetworkController::instance().retryBlockedState());
}

// Needs a loaded controller, because the rows and fields take their starting values from it as
// they are created. Every widget that refreshSections() writes to is created in here, so a refresh
// has to wait until this is done.
void OfferArchiveEmailPage::buildSections(QVBoxLayout *column)
{
    enabledRow_ = new AppSwitchRow(AppSwitchRow::text(QStringLiteral("offer_archive_email_enabled"), true),
                                   AppSwitchRow::text(QStringLiteral("offer_archive_email_enabled_hint"), false),
                                   controller_->enabled, [this](bool on) {
                                       // The field validators read this flag each time they run,
                                       // so switching the feature on or off changes what they
                                       // demand without rebuilding any field.
                                       controller_->enabled = on;
                                       refresh();
                                   });
    enabledRow_->setObjectName(QStringLiteral("archiveEmailEnabled"));
    column->addWidget(new SettingsGroupedSectionCard(QString(), enabledRow_));
    column->addWidget(buildSmtpSection());
    column->addWidget(buildTlsSection());
    // The index handed to editRecipient() is a position in the controller's recipient list, which
    // refreshSections() passes to this section in the same order.
    recipients_ = new OfferArchiveEmailRecipientsSection([this](int index) { editRecipient(index); },
                                                         [this] { addRecipient(); });
    column->addWidget(recipients_);
}

QWidget *OfferArchiveEmailPage::buildSmtpSection()
{
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(kFieldSpacing);
    // Each call creates a field and appends it to the column at once, so the order of the calls
    // below is the order on the page.
    const auto makeField = [this, column](const QString &key, const QString &name, const QString &value,
                                          AppKeyboardType keyboard, bool obscure,
                                          std::function<void(const QString &)> onChanged,
                                          AppLabeledTextField::Validator validator) {
        AppLabeledTextField::Options options;
        options.label = LabelTranslation::translate(key);
        options.keyboardType = keyboard;
        options.obscure = obscure;
        options.autocorrect = false;
        options.suggestions = false;
        options.validator = std::move(validator);
        // Labels are passed in already translated, while the validators hand back translation
        // keys; this tells the field to treat the two differently.
        options.errorsAreTranslationKeys = true;
        // The new text has to be in the controller before the refresh, because canSave() and the
        // captions are worked out from the controller and not from the fields.
        options.onChanged = [this, onChanged = std::move(onChanged)](const QString &text) {
            onChanged(text);
            refresh();
        };
        auto *field = new AppLabeledTextField(options);
        field->setObjectName(name);
        field->setText(value);
        // The label was translated once when the options were filled, so it has to be translated
        // again when the language changes.
        VyrelThemeScope::followLanguage(field, [field, key] { field->setLabel(LabelTranslation::translate(key)); });
        column->addWidget(field);
        return field;
    };
    // The field callbacks capture this pointer by value and so share one controller: a validator
    // sees the newest `enabled` flag, not the one from when the field was built.
    const std::shared_ptr<OfferArchiveEmailController> c = controller_;
    host_ = makeField(QStringLiteral("offer_archive_email_smtp_host"), QStringLiteral("archiveEmailHost"), c->host,
                      AppKeyboardType::url, false, [c](const QString &t) { c->host = t; },
                      [c](const QString &t) { return OfferArchiveEmailFormValidators::requiredWhenEnabled(c->enabled, t); });
    port_ = makeField(QStringLiteral("offer_archive_email_smtp_port"), QStringLiteral("archiveEmailPort"), c->port,
                      AppKeyboardType::number, false, [c](const QString &t) { c->port = t; },
                      [c](const QString &t) { return OfferArchiveEmailFormValidators::validatePort(c->enabled, t); });
    // Lets digits through and also the empty text, so the field can be cleared. The pattern sets
    // no length or range: 70000 matches it just as 587 does, and judging the number is left to
    // validatePort(). The field is the validator's parent and frees it.
    port_->editor()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), port_));
    username_ = makeField(QStringLiteral("offer_archive_email_smtp_username"), QStringLiteral("archiveEmailUsername"),
                          c->username, AppKeyboardType::text, false, [c](const QString &t) { c->username = t; },
                          [c](const QString &t) { return OfferArchiveEmailFormValidators::requiredWhenEnabled(c->enabled, t); });
    // Never filled from the stored settings: the page only learns whether a password is set.
    password_ = makeField(QStringLiteral("offer_archive_email_smtp_password"), QStringLiteral("archiveEmailPassword"),
                          QString(), AppKeyboardType::text, true, [c](const QString &t) { c->password = t; },
                          [c](const QString &t) {
                              // An empty field looks the same whether or not a password is stored,
                              // so the validator is told which of the two it is.
                              return OfferArchiveEmailFormValidators::validatePassword(c->enabled, c->isPasswordSet(), t);
                          });
    // Added right after the password field so that it sits beneath it. Its text is set by
    // refreshSections(), because it changes with the stored state.
    passwordState_ = captionLabel(QStringLiteral("archiveEmailPasswordState"));
    column->addWidget(passwordState_);
    from_ = makeField(QStringLiteral("offer_archive_email_from"), QStringLiteral("archiveEmailFrom"), c->fromEmail,
                      AppKeyboardType::emailAddress, false, [c](const QString &t) { c->fromEmail = t; },
                      [c](const QString &t) { return OfferArchiveEmailFormValidators::validateEmail(c->enabled, t); });
    return new SettingsGroupedSectionCard(QStringLiteral("offer_archive_email_smtp_section"), fields);
}

// The port field belongs to the section built before this one; the switch handler below writes to
// it, so that field must exist by the time the switch can be used.
QWidget *OfferArchiveEmailPage::buildTlsSection()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(10);
    useSsl_ = new AppSwitchRow(AppSwitchRow::text(QStringLiteral("offer_archive_email_use_ssl"), true),
                               AppSwitchRow::text(QStringLiteral("offer_archive_email_use_ssl_hint"), false),
                               controller_->useSsl(), [this](bool on) {
                                   // The order matters: the controller takes the new mode first,
                                   // then the port is read back from it. That way the port field
                                   // shows what the controller holds after the switch and not what
                                   // was typed before.
                                   controller_->updateUseSsl(on);
                                   port_->setText(controller_->port);
                                   refresh();
                               });
    useSsl_->setObjectName(QStringLiteral("archiveEmailUseSsl"));
    ignoreCertificate_ = new AppSwitchRow(AppSwitchRow::text(QStringLiteral("offer_archive_email_ignore_bad_certificate"), true),
                                          AppSwitchRow::text(QStringLiteral("offer_archive_email_ignore_bad_certificate_hint"), false),
                                          controller_->ignoreBadCertificate, [this](bool on) {
                                              controller_->ignoreBadCertificate = on;
                                              refresh();
                                          });
    ignoreCertificate_->setObjectName(QStringLiteral("archiveEmailIgnoreBadCertificate"));
    // Created in every case and shown or hidden by refreshSections(), so switching the option back
    // and forth does not rebuild the section.
    certificateWarning_ = new SettingsWarningBanner(QStringLiteral("offer_archive_email_ignore_bad_certificate_warning"));
    certificateWarning_->setObjectName(QStringLiteral("archiveEmailCertificateWarning"));
    column->addWidget(useSsl_);
    column->addWidget(new AppListDivider(AppListDivider::Tone::border));
    column->addWidget(ignoreCertificate_);
    column->addWidget(certificateWarning_);
    return new SettingsGroupedSectionCard(QString(), content);
}

bool OfferArchiveEmailPage::canSave() const
{
    return controller_->canSave();
}

// Copies state one way, from the controller to the widgets. The texts of the input fields are left
// alone: this runs on each keystroke, and setting a line edit's text moves the cursor to the end.
void OfferArchiveEmailPage::refreshSections()
{
    const OfferArchiveEmailController &c = *controller_;
    passwordState_->setText(LabelTranslation::translate(c.isPasswordSet() ? QStringLiteral("offer_archive_email_password_set")
                                                                          : QStringLiteral("offer_archive_email_password_not_set")));
    // The placeholder is the one thing set on the password field here. It appears while the field
    // is empty and tells the user that typing replaces the stored password; without a stored one
    // it is cleared.
    password_->editor()->setPlaceholderText(
        c.isPasswordSet() ? LabelTranslation::translate(QStringLiteral("offer_archive_email_password_replace_hint")) : QString());
    enabledRow_->setValue(c.enabled);
    useSsl_->setValue(c.useSsl());
    ignoreCertificate_->setValue(c.ignoreBadCertificate);
    certificateWarning_->setVisible(c.ignoreBadCertificate);
    // The list and the permission to add are passed together, so the add control matches the
    // number of recipients shown.
    recipients_->setRecipients(c.recipients(), c.canAddRecipient());
}

// The caller has nothing to wait on, so the save runs as a detached task.
void OfferArchiveEmailPage::requestSave()
{
    DetachedTask::start(save());
}

// Passes three stages in order: the form's own start check, the recipient check, and the write
// with its follow-up. Stopping at either of the first two leaves the stored settings unchanged.
QCoro::Task<void> OfferArchiveEmailPage::save()
{
    if (!beginSave())
        co_return;
    // Recipients are not a text field, so no field validator covers them and they are checked
    // here. Switched on with 0 recipients, the save stops with an alert; switched off with 0
    // recipients, it goes ahead, so the feature can be turned off with an empty list.
    if (controller_->enabled && controller_->recipients().isEmpty()) {
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("offer_archive_email_recipients_required")),
                          AppSnackBarType::alert);
        co_return;
    }
    const std::shared_ptr<OfferArchiveEmailController> controller = controller_;
    // Captures the controller and not the page, so the write itself does not depend on the page
    // still being there. The key names the message for a successful save.
    std::function<QCoro::Task<SaveOutcome>()> write = [controller] {
        return storedAs(controller->save(), QStringLiteral("offer_archive_email_saved"));
    };
    // The typed password went to the back end; from now on the page only says it is set.
    std::function<void()> onSaved = [this] { password_->setText(QString()); };
    co_await runSave(std::move(write), std::move(onSaved));
}

// Asks the controller for room before opening the sheet, so the user does not type an address that
// there is no place for.
void OfferArchiveEmailPage::addRecipient()
{
    if (!controller_->canAddRecipient())
        return;
    const std::shared_ptr<OfferArchiveEmailController> controller = controller_;
    // The sheet may call back after the page has been destroyed; this pointer turns null then,
    // while the shared controller stays usable.
    const QPointer<OfferArchiveEmailPage> self(this);
    OfferArchiveEmailRecipientEditorSheet::Config config;
    config.titleKey = QStringLiteral("offer_archive_email_add_recipient");
    config.confirmKey = QStringLiteral("add");
    // The result tells the sheet whether the controller took the address. The page is refreshed on
    // success alone, as a refused address leaves nothing new to show.
    config.onSubmit = [controller, self](const QString &address) {
        const bool added = controller->addRecipient(address);
        if (added && self)
            self->refresh();
        return added;
    };
    OfferArchiveEmailRecipientEditorSheet::show(this, std::move(config));
}

// An index outside the list is ignored. With 3 recipients, 0 to 2 open the sheet, while -1 and 3
// do nothing.
void OfferArchiveEmailPage::editRecipient(int index)
{
    if (index < 0 || index >= controller_->recipients().size())
        return;
    const std::shared_ptr<OfferArchiveEmailController> controller = controller_;
    const QPointer<OfferArchiveEmailPage> self(this);
    OfferArchiveEmailRecipientEditorSheet::Config config;
    config.titleKey = QStringLiteral("offer_archive_email_edit_recipient");
    config.confirmKey = QStringLiteral("save");
    config.initialAddress = controller->recipients().at(index);
    // Both callbacks keep the position the sheet was opened with, not the address, so the entry
    // can be replaced even after its text has been changed.
    config.onSubmit = [controller, self, index](const QString &address) {
        const bool updated = controller->updateRecipientAt(index, address);
        if (updated && self)
            self->refresh();
        return updated;
    };
    // The sheet that asks carries on as before once the question ends, whether or not this page
    // went meanwhile.
    config.onDelete = [self, index](QWidget *sheet) -> QCoro::Task<void> {
        // With the page gone there is nobody to ask the question, so the request ends here without
        // removing anything.
        if (!self)
            co_return;
        // If the page goes while the question is open, the answer becomes false instead of an
        // error reaching the sheet. The answer itself is not used: confirmRemoveRecipient() has by
        // then removed the entry and closed the sheet, or done neither.
        QCoro::Task<bool> confirm = orIfOwnerGone(self->confirmRemoveRecipient(index, sheet), false);
        co_await std::move(confirm);
    };
    OfferArchiveEmailRecipientEditorSheet::show(this, std::move(config));
}

// Asks first, then removes the entry, refreshes the page and closes the editor sheet, in that
// order. The result is true when the entry was removed.
QCoro::Task<bool> OfferArchiveEmailPage::confirmRemoveRecipient(int index, QWidget *sheet)
{
    // The index was captured when the editor sheet opened, so it is checked again against the list
    // as it is now before an address is read from it.
    if (index < 0 || index >= controller_->recipients().size())
        co_return false;
    // The editor sheet can be closed while the question is open, so it is tracked by a pointer
    // that turns null with it.
    const QPointer<QWidget> sheetWidget(sheet);
    // The address is put into the text before the wait, so the question names the entry as it
    // stood when the user asked to delete it.
    const QString message = LabelTranslation::translate(QStringLiteral("offer_archive_email_delete_recipient_confirm"))
                                .replace(QStringLiteral("{email}"), controller_->recipients().at(index));
    // The question is attached to the editor sheet when there is one, since that is what the user
    // is looking at; otherwise to this page.
    QFuture<bool> asked = showAppActionConfirmSheet(sheet ? sheet : this, AppIconData::duziva(kDeleteGlyph),
                                                    QStringLiteral("offer_archive_email_delete_recipient_action"),
                                                    QStringLiteral("offer_archive_email_delete_recipient_title"), QString(),
                                                    message);
    const bool confirmed = co_await whileAlive(this, std::move(asked));
    // Declining and leaving the page are treated alike: the list stays as it was and the editor
    // sheet is not closed from here.
    if (!confirmed || !isMounted())
        co_return false;
    // After this the index stands for a different entry: removing position 1 from a, b, c leaves c
    // at position 1. The editor sheet still holds that index, which is why it is closed below and
    // not left open for another edit.
    controller_->removeRecipientAt(index);
    refresh();
    if (sheetWidget)
        AppNavigator::popRouteOf(sheetWidget, QVariant());
    co_return true;
}

} // namespace features::settings
