#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QWidget>

#include <functional>

namespace common { class ContactPhoneField; }

namespace features::offers {

class CreateOfferAutocompleteTextField;
class CreateOfferGroupValidationFooter;

// The customer card of the create-offer form: customer title, city and contact name with the
// suggestions of earlier offers, the contact phone with its country, and the footer that lists
// what is missing once a create failed. Choosing a suggested title fills the rest of the card
// from the newest offer of that customer.
class CreateOfferUserInfoCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxTextLength = 160;

    struct Callbacks {
        // The form's phone country; the phone's validation reads it when it runs.
        std::function<QString()> phoneCountry;
        std::function<void(const QString &)> onPhoneCountryChanged;
    };

    CreateOfferUserInfoCard(const QString &phoneCountry, Callbacks callbacks, QWidget *parent = nullptr);

    CreateOfferAutocompleteTextField *customerTitleField() const { return customerTitle_; }
    CreateOfferAutocompleteTextField *cityField() const { return city_; }
    CreateOfferAutocompleteTextField *contactNameField() const { return contactName_; }
    ContactPhoneField *phoneField() const { return phone_; }
    CreateOfferGroupValidationFooter *footer() const { return footer_; }

    // The earlier offers whose customer data the three fields suggest.
    void setExistingOffers(const QList<Offer> &offers);
    void setShowValidation(bool shown);
    // The card's part of choosing a suggested customer title.
    void applyCustomerTitle(const QString &title);

private:
    Callbacks callbacks_;
    QList<Offer> offers_;
    CreateOfferAutocompleteTextField *customerTitle_;
    CreateOfferAutocompleteTextField *city_;
    CreateOfferAutocompleteTextField *contactName_;
    ContactPhoneField *phone_;
    CreateOfferGroupValidationFooter *footer_;
};

} // namespace features::offers
