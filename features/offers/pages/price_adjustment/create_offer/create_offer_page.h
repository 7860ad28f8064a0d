#pragma once

#include "common/inputs/app_form_state.h"
#include "features/features_namespace.h"
#include "features/offers/controllers/create_offer_controller.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QScrollArea;

namespace common {
class AppLoadingSecondaryButton;
class AppSecondaryButton;
class AppShake;
class AppTextArea;
} // namespace common

namespace features::offers {

class CreateOfferSectionPanel;
class CreateOfferSettingsCard;
class CreateOfferSubmitButton;
class CreateOfferUserInfoCard;

// The last screen before an offer exists: the customer, the contact, the offer number, quantity,
// currency, VAT and notes for the tank priced on the price adjustment screen, which hands over
// the price of one tank without VAT in lira. Creating validates the form, stores the offer and
// leaves for the new offer. While an action runs the screen takes no input and refuses to go
// back. Closing it clears the configurator's shipping and assembly exclusions.
class CreateOfferPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxNotesLength = 300;
    static constexpr int kMaxContentWidth = 720;

    explicit CreateOfferPage(double unitPriceExclVatTl, QWidget *parent = nullptr);
    ~CreateOfferPage() override;

    // Pushes the form for a tank of `unitPriceExclVatTl` above `context`'s page; completes when
    // it closes.
    static QCoro::Task<void> open(QWidget *context, double unitPriceExclVatTl);

    CreateOfferController &controller() const { return *controller_; }
    const QString &offerNumber() const { return offerNumber_; }
    const QString &currencyCode() const { return currencyCode_; }
    bool isVatFree() const { return isVatFree_; }
    const QString &phoneCountry() const { return phoneCountry_; }
    bool isGenerating() const { return generating_; }
    bool isPreviewing() const { return previewing_; }
    bool isBusy() const { return generating_ || previewing_; }
    bool showsUserInfoValidation() const { return showUserInfoValidation_; }
    bool isLandscapeLayout() const { return landscape_; }

    CreateOfferUserInfoCard *userInfoCard() const { return userInfo_; }
    CreateOfferSettingsCard *settingsCard() const { return settings_; }
    AppTextArea *notesField() const { return notes_; }
    CreateOfferSubmitButton *submitButton() const { return submit_; }
    AppLoadingSecondaryButton *previewButton() const { return preview_; }
    AppSecondaryButton *discountRequestButton() const { return discountRequest_; }
    QWidget *inputBlocker() const { return blocker_; }
    QScrollArea *scrollArea() const { return scroll_; }

    // The details as the actions read them.
    CreateOfferParams readForm() const;

    // The button handlers.
    void onSubmit();
    void onPreview();
    void onDiscountRequestSubmit();
    // The change handlers.
    void onCurrencyChanged(const QString &code);
    void onVatFreeChanged(bool isVatFree);
    void onPhoneCountryChanged(const QString &country);

    // A back action: ignored while an action runs.
    void requestBack();

    QCoro::Task<void> handleCreateOfferSubmit();
    QCoro::Task<void> handleCreateOfferPreview();
    QCoro::Task<void> handleCreateOfferDiscountRequest();

protected:
    void resizeEvent(QResizeEvent *event) override;


private:
    void setGenerating(bool generating);
    void setPreviewing(bool previewing);
    void setShowUserInfoValidation();
    void refreshBusy();
    void applyLayout(bool landscape);
    bool isMounted() const;
    bool validateWithFeedback();
    QCoro::Task<void> loadSuggestions();

    std::shared_ptr<CreateOfferController> controller_;
    QString offerNumber_;
    QString currencyCode_ = QStringLiteral("TL");
    bool isVatFree_ = false;
    bool generating_ = false;
    bool previewing_ = false;
    bool showUserInfoValidation_ = false;
    QString phoneCountry_ = QStringLiteral("TR");
    bool landscape_ = false;
    bool layoutApplied_ = false;

    AppShake *shake_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *form_ = nullptr;
    QWidget *arrangement_ = nullptr;
    std::unique_ptr<AppFormState> formState_;
    CreateOfferUserInfoCard *userInfo_ = nullptr;
    CreateOfferSettingsCard *settings_ = nullptr;
    AppTextArea *notes_ = nullptr;
    CreateOfferSectionPanel *customerPanel_ = nullptr;
    CreateOfferSectionPanel *settingsPanel_ = nullptr;
    CreateOfferSectionPanel *notesPanel_ = nullptr;
    QWidget *buttons_ = nullptr;
    AppLoadingSecondaryButton *preview_ = nullptr;
    AppSecondaryButton *discountRequest_ = nullptr;
    CreateOfferSubmitButton *submit_ = nullptr;
    QWidget *blocker_ = nullptr;
};

} // namespace features::offers
