/*
 * Collects the customer's title, city, contact name and phone, and sums up their validation in a
 * footer. Earlier offers come in through setExistingOffers and serve two ends: the suggestions of
 * the three text fields, and the lookup that fills the card when a title is chosen. The phone
 * country is not stored here; it is read from and reported to the owner through the callbacks. The
 * footer runs its own checks on the current texts each time, so it has to be refreshed after any
 * change that affects them.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_user_info_card.h"

#include "common/inputs/contact_phone_field.h"
#include "common/utils/contact_phone_number.h"
#include "core/localization/label_translation.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_autocomplete_text_field.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_group_validation_footer.h"
#include "features/offers/pages/price_adjustment/create_offer/offer_customer_suggestions.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

namespace features::offers {

namespace {

// A field counts as required exactly when it has a validator. The flag is taken before the move,
// since a moved-from function can't be relied on to tell.
CreateOfferTextField::Options textOptions(const QString &labelKey, AppLabeledTextField::Validator validator = {})
{
    CreateOfferTextField::Options options;
    options.labelKey = labelKey;
    options.required = static_cast<bool>(validator);
    options.validator = std::move(validator);
    options.capitalization = AppTextCapitalization::words;
    options.maxLength = CreateOfferUserInfoCard::kMaxTextLength;
    return options;
}

} // namespace

CreateOfferUserInfoCard::CreateOfferUserInfoCard(const QString &phoneCountry, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , callbacks_(std::move(callbacks))
{
    setObjectName(QStringLiteral("createOfferUserInfoCard"));
    customerTitle_ = new CreateOfferAutocompleteTextField(
        textOptions(QStringLiteral("create_offer_customer_title"), &CreateOfferController::validateCustomerTitle), {},
        [this](const QString &title) { applyCustomerTitle(title); });
    city_ = new CreateOfferAutocompleteTextField(
        textOptions(QStringLiteral("create_offer_city"), &CreateOfferController::validateCity));
    // The contact name has no validator, so it is optional and does not appear in the footer's
    // checks.
    contactName_ = new CreateOfferAutocompleteTextField(textOptions(QStringLiteral("create_offer_contact_name")));

    ContactPhoneField::Options phone;
    phone.label = LabelTranslation::translate(QStringLiteral("create_offer_contact_phone"));
    phone.country = phoneCountry;
    // The owner is told first, because the footer's phone check asks the owner for the country and
    // would otherwise still judge the number by the old one. footer_ is created further down,
    // which works because the handler reads the member when it runs.
    phone.onCountryChanged = [this](const QString &country) {
        if (callbacks_.onPhoneCountryChanged)
            callbacks_.onPhoneCountryChanged(country);
        footer_->refresh();
    };
    // The country is fetched on each run, not captured, so the check follows later changes. "TR"
    // stands in when no phoneCountry callback was given.
    phone.validator = [this](const QString &text) {
        return ContactPhoneNumber::validateOptional(text, callbacks_.phoneCountry ? callbacks_.phoneCountry()
                                                                                  : QStringLiteral("TR"));
    };
    phone_ = new ContactPhoneField(std::move(phone));
    phone_->setObjectName(QStringLiteral("create_offer_contact_phone"));

    // These are the same rules the fields use, in the order the fields appear. A new rule for a
    // field has to be added here too, or the footer won't report it.
    footer_ = new CreateOfferGroupValidationFooter([this] {
        const QString country = callbacks_.phoneCountry ? callbacks_.phoneCountry() : QStringLiteral("TR");
        return QList<std::optional<QString>>{
            CreateOfferController::validateCustomerTitle(customerTitle_->text()),
            CreateOfferController::validateCity(city_->text()),
            ContactPhoneNumber::validateOptional(phone_->text(), country),
        };
    });
    // The footer follows each edit of a checked field, so a message can go as soon as its cause is
    // gone.
    for (CreateOfferAutocompleteTextField *field : {customerTitle_, city_})
        connect(field, &CreateOfferAutocompleteTextField::textChanged, footer_, &CreateOfferGroupValidationFooter::refresh);
    connect(phone_->input(), &AppLabeledTextField::textChanged, footer_, &CreateOfferGroupValidationFooter::refresh);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customerTitle_);
    column->addWidget(city_);
    column->addWidget(contactName_);
    column->addWidget(phone_);
    column->addSpacing(8);
    column->addWidget(footer_);
    VyrelThemeScope::followLanguage(this, [this] {
        phone_->input()->setLabel(LabelTranslation::translate(QStringLiteral("create_offer_contact_phone")));
    });
}

void CreateOfferUserInfoCard::setExistingOffers(const QList<Offer> &offers)
{
    // The list is kept because applyCustomerTitle searches it later.
    offers_ = offers;
    customerTitle_->setOptions(OfferCustomerSuggestions::distinctCustomerTitles(offers_));
    city_->setOptions(OfferCustomerSuggestions::distinctAddresses(offers_));
    contactName_->setOptions(OfferCustomerSuggestions::distinctContactNames(offers_));
}

void CreateOfferUserInfoCard::setShowValidation(bool shown)
{
    footer_->setShown(shown);
}

void CreateOfferUserInfoCard::applyCustomerTitle(const QString &title)
{
    // A title that no earlier offer carries changes nothing, so what was already entered in the
    // other fields stays.
    const std::optional<Offer> latest = OfferCustomerSuggestions::latestOfferForCustomerTitle(offers_, title);
    if (!latest)
        return;
    // City and contact name are overwritten even when the earlier offer has them blank, so the
    // card never mixes two customers' details.
    city_->setText(latest->city.trimmed());
    contactName_->setText(latest->contactName.trimmed());
    const QString stored = latest->contactPhone.trimmed();
    // Without a stored phone the number is cleared and the country is left as it is.
    if (stored.isEmpty()) {
        phone_->setText(QString());
        return;
    }
    // The country is worked out from the stored number and reported before the text is set, so
    // that a check set off by the new text can already read the matching country.
    const QString country = ContactPhoneNumber::resolveCountryForStored(stored);
    if (callbacks_.onPhoneCountryChanged)
        callbacks_.onPhoneCountryChanged(country);
    phone_->setText(ContactPhoneNumber::formatForNationalInput(stored, country));
}

} // namespace features::offers
