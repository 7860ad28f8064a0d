#pragma once

#include "features/features_namespace.h"
#include "features/settings/controllers/offer_archive_email_controller.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QLabel;

namespace common {
class AppFormState;
class AppLabeledTextField;
class AppLoadingPrimaryButton;
class AppLoadingSecondaryButton;
class AppShake;
class AppSwitchRow;
} // namespace common

namespace common { class SettingsSingleColumnPageBody; }

namespace features::settings {

class OfferArchiveEmailRecipientsSection;
class SettingsWarningBanner;

// The firm's archive e-mail settings for its managers: the SMTP account, the TLS switches (with a
// warning while bad certificates are accepted), the archive addresses and a test message whose
// server answer is shown. The password is typed once; afterwards the page only says that one is
// set. A user who may not manage the settings gets a toast and the page closes before anything
// is read.
class OfferArchiveEmailPage : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kLoadTimeout{15};

    explicit OfferArchiveEmailPage(QWidget *parent = nullptr);
    ~OfferArchiveEmailPage() override;

    // Pushes the page when the signed-in user may manage the settings; otherwise the refusal
    // toast. Completes when the page is closed.
    static QCoro::Task<void> open(QWidget *context);

    const OfferArchiveEmailController &controller() const { return *controller_; }
    bool isRefused() const { return refused_; }
    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }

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
    AppLoadingPrimaryButton *saveButton() const { return save_; }

    void requestSave();
    void editRecipient(int index);
    void addRecipient();

private:
    QCoro::Task<void> loadSettings();
    QCoro::Task<void> save();
    QCoro::Task<bool> confirmRemoveRecipient(int index, QWidget *sheet);
    void closeAfterLoadFailure(const QString &messageKey);
    void buildForm();
    QWidget *buildSmtpSection();
    QWidget *buildTlsSection();
    void refresh();
    bool isMounted() const;

    std::shared_ptr<OfferArchiveEmailController> controller_;
    SettingsSingleColumnPageBody *body_ = nullptr;
    std::unique_ptr<AppFormState> formState_;
    AppShake *shake_ = nullptr;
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
    AppLoadingPrimaryButton *save_ = nullptr;
    bool refused_ = false;
    bool loading_ = true;
    bool saving_ = false;
};

} // namespace features::settings
