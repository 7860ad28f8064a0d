#pragma once

#include "common/widgets/settings_form_page.h"
#include "features/features_namespace.h"
#include "features/settings/controllers/offer_company_profile_controller.h"

#include <QCoroTask>

#include <memory>

namespace common {
class AppLabeledTextField;
} // namespace common

namespace features::settings {

class OfferCompanyLogoPicker;

// The company details and the two logos that head the firm's offer documents, for its managers.
// A user who may not manage them gets a toast and the page closes before anything is read.
class OfferCompanyProfilePage : public SettingsFormPage {
    Q_OBJECT

public:
    explicit OfferCompanyProfilePage(QWidget *parent = nullptr);
    ~OfferCompanyProfilePage() override;

    // Pushes the page when the signed-in user may manage the profile; otherwise the refusal
    // toast. Completes when the page is closed.
    static QCoro::Task<void> open(QWidget *context);

    const OfferCompanyProfileController &controller() const { return *controller_; }

    // The six text inputs, in form order.
    QList<AppLabeledTextField *> fields() const { return fields_; }
    OfferCompanyLogoPicker *leftLogoPicker() const { return left_; }
    OfferCompanyLogoPicker *rightLogoPicker() const { return right_; }

    void requestSave() override;

private:
    QCoro::Task<void> load() override;
    QCoro::Task<void> save();
    void buildSections(QVBoxLayout *column) override;
    bool canSave() const override;
    void refreshSections() override;

    std::shared_ptr<OfferCompanyProfileController> controller_;
    QList<AppLabeledTextField *> fields_;
    OfferCompanyLogoPicker *left_ = nullptr;
    OfferCompanyLogoPicker *right_ = nullptr;
};

} // namespace features::settings
