#pragma once

#include "common/widgets/settings_form_page.h"
#include "features/features_namespace.h"
#include "features/settings/controllers/offer_archive_email_controller.h"

#include <QCoroTask>

#include <memory>

class QLabel;

namespace common {
class AppLabeledTextField;
class AppSwitchRow;
} // namespace common

namespace features::settings {

class OfferArchiveEmailRecipientsSection;
class SettingsWarningBanner;

// The firm's archive e-mail settings for its managers: the SMTP account, the TLS switches (with a
// warning while bad certificates are accepted), the archive addresses and a test message whose
// server answer is shown. The password is typed once; afterwards the page only says that one is
// set. A user who may not manage the settings gets a toast and the page closes before anything
// is read.
class OfferArchiveEmailPage : public SettingsFormPage {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kLoadTimeout{15};

    explicit OfferArchiveEmailPage(QWidget *parent = nullptr);
    ~OfferArchiveEmailPage() override;

    // Pushes the page when the signed-in user may manage the settings; otherwise the refusal
    // toast. Completes when the page is closed.
    static QCoro::Task<void> open(QWidget *context);

    const OfferArchiveEmailController &controller() const { return *controller_; }

    AppSwitchRow *enabledRow() const { return enabledRow_; }
    AppLabeledTextField *hostField() const { return host_; }
    AppLabeledTextField *portField() const { return port_; }
    AppLabeledTextField *usernameField() const { return username_; }
    AppLabeledTextField *passwordField() const { return password_; }
    AppLabeledTextField *fromField() const { return from_; }
    QLabel *passwordState() const { return passwordState_; }
    AppSwitchRow *useSslRow() const { return useSsl_; }
    AppSwitchRow *ignoreCertificateRow() const { return ignoreCertificate_; }
    SettingsWarningBanner *certificateWarning() const { return certificateWarning_; }
    OfferArchiveEmailRecipientsSection *recipientsSection() const { return recipients_; }

    void requestSave() override;
    void editRecipient(int index);
    void addRecipient();

private:
    QCoro::Task<void> load() override;
    QCoro::Task<void> save();
    QCoro::Task<bool> confirmRemoveRecipient(int index, QWidget *sheet);
    void closeAfterLoadFailure(const QString &messageKey);
    void buildSections(QVBoxLayout *column) override;
    QWidget *buildSmtpSection();
    QWidget *buildTlsSection();
    bool canSave() const override;
    void refreshSections() override;
    bool isMounted() const;

    std::shared_ptr<OfferArchiveEmailController> controller_;
    AppSwitchRow *enabledRow_ = nullptr;
    AppLabeledTextField *host_ = nullptr;
    AppLabeledTextField *port_ = nullptr;
    AppLabeledTextField *username_ = nullptr;
    AppLabeledTextField *password_ = nullptr;
    AppLabeledTextField *from_ = nullptr;
    QLabel *passwordState_ = nullptr;
    AppSwitchRow *useSsl_ = nullptr;
    AppSwitchRow *ignoreCertificate_ = nullptr;
    SettingsWarningBanner *certificateWarning_ = nullptr;
    OfferArchiveEmailRecipientsSection *recipients_ = nullptr;
};

} // namespace features::settings
