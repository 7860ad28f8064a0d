#pragma once

#include "features/features_namespace.h"
#include "features/settings/controllers/offer_company_profile_controller.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

namespace common {
class AppFormState;
class AppLabeledTextField;
class AppLoadingPrimaryButton;
class AppShake;
} // namespace common

namespace common { class SettingsSingleColumnPageBody; }

namespace features::settings {

class OfferCompanyLogoPicker;

// The company details and the two logos that head the firm's offer documents, for its managers.
// A user who may not manage them gets a toast and the page closes before anything is read.
class OfferCompanyProfilePage : public QWidget {
    Q_OBJECT

public:
    explicit OfferCompanyProfilePage(QWidget *parent = nullptr);
    ~OfferCompanyProfilePage() override;

    // Pushes the page when the signed-in user may manage the profile; otherwise the refusal
    // toast. Completes when the page is closed.
    static QCoro::Task<void> open(QWidget *context);

    const OfferCompanyProfileController &controller() const { return *controller_; }
    bool isRefused() const { return refused_; }
    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }

    // The six text inputs, in form order.
    QList<AppLabeledTextField *> fields() const { return fields_; }
    OfferCompanyLogoPicker *leftLogoPicker() const { return left_; }
    OfferCompanyLogoPicker *rightLogoPicker() const { return right_; }
    AppLoadingPrimaryButton *saveButton() const { return save_; }

    void requestSave();

private:
    QCoro::Task<void> loadSettings();
    QCoro::Task<void> save();
    void buildForm();
    void refresh();

    std::shared_ptr<OfferCompanyProfileController> controller_;
    SettingsSingleColumnPageBody *body_ = nullptr;
    std::unique_ptr<AppFormState> formState_;
    AppShake *shake_ = nullptr;
    QList<AppLabeledTextField *> fields_;
    OfferCompanyLogoPicker *left_ = nullptr;
    OfferCompanyLogoPicker *right_ = nullptr;
    AppLoadingPrimaryButton *save_ = nullptr;
    bool refused_ = false;
    bool loading_ = true;
    bool saving_ = false;
};

} // namespace features::settings
