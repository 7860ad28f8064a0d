/*
 * Lays out the offer number, the quantity beside the currency, and the VAT switch, and ties them
 * to the owner's callbacks. The quantity passes two gates: a formatter that refuses keystrokes
 * other than digits, and a validator that refuses blank or zero. Currency and VAT changes go out
 * through the callbacks, and the owner sets either value from outside with setCurrency and
 * setVatFree. The VAT state is held as "VAT-free", the opposite of what the switch shows, so it is
 * negated on the way in and on the way out.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_settings_card.h"

#include "common/selection/app_switch_row.h"
#include "core/localization/label_translation.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_currency_selector.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_input_group_shell.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_text_field.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::offers {

namespace {

// Keeps digits only; an edit that would leave anything else is refused as a whole.
class QuantityDigitsFormatter : public TextInputFormatter {
public:
    // Returning the old value drops the whole edit: pasting "1a" over "2" leaves "2". Empty text
    // passes the loop, so the field can be cleared while typing, and the validator deals with the
    // blank later.
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue, const TextEditingValue &newValue) override
    {
        for (const QChar c : newValue.text) {
            // isDigit also accepts the digits of other scripts, so the code point limit narrows it
            // to ASCII 0-9.
            if (!c.isDigit() || c.unicode() > 0x7f)
                return oldValue;
        }
        return newValue;
    }
};

} // namespace

CreateOfferSettingsCard::CreateOfferSettingsCard(const QString &offerNumber, const QString &currencyCode,
                                                 bool isVatFree, std::function<void(const QString &)> onCurrencyChanged,
                                                 std::function<void(bool)> onVatFreeChanged, QWidget *parent)
    : QWidget(parent)
    , isVatFree_(isVatFree)
{
    setObjectName(QStringLiteral("createOfferSettingsCard"));
    CreateOfferTextField::Options number;
    number.labelKey = QStringLiteral("create_offer_number");
    number.readOnly = true;
    offerNumber_ = new CreateOfferTextField(std::move(number));
    offerNumber_->setText(offerNumber);

    CreateOfferTextField::Options quantity;
    quantity.labelKey = QStringLiteral("create_offer_quantity");
    quantity.required = true;
    // No offer is made for none of a tank: a quantity of zero is as good as a missing one.
    quantity.validator = [](const QString &text) -> std::optional<QString> {
        // toLongLong gives 0 for text it can't parse, so that is refused together with "0" and
        // "000", while "007" passes as 7.
        if (text.trimmed().isEmpty() || text.trimmed().toLongLong() == 0)
            return QStringLiteral("required_field");
        return std::nullopt;
    };
    quantity.keyboardType = AppKeyboardType::number;
    quantity.inputFormatters = {std::make_shared<QuantityDigitsFormatter>()};
    // Three digits at most, so the largest quantity that can be typed is 999.
    quantity.maxLength = kMaxQuantityDigits;
    quantity.textAlignment = Qt::AlignRight;
    // The row around the quantity and the currency carries the 12 px below them instead, which
    // lets both align on their bottom edges.
    quantity.bottomSpacing = 0;
    quantity_ = new CreateOfferTextField(std::move(quantity));
    quantity_->setText(QStringLiteral("1"));

    currency_ = new CreateOfferCurrencySelector(currencyCode, std::move(onCurrencyChanged));

    vatLabel_ = new QLabel;
    vatLabel_->setObjectName(QStringLiteral("createOfferVatLabel"));
    VyrelThemeScope::colorLabel(vatLabel_, &VyrelColorScheme::foreground);
    vatLabel_->setFont(VyrelThemeScope::current().typography.step(4).withSize(14).withWeight(500).font());
    // The handler only reports the change, negated: switching on calls onVatFreeChanged(false). It
    // leaves isVatFree_ and the caption alone; those change in setVatFree.
    vat_ = new AppSwitchRow(vatLabel_, nullptr, !isVatFree_, [onVatFreeChanged = std::move(onVatFreeChanged)](bool on) {
        if (onVatFreeChanged)
            onVatFreeChanged(!on);
    });
    vat_->setObjectName(QStringLiteral("createOfferVatSwitch"));

    auto *quantityRow = new QHBoxLayout;
    quantityRow->setContentsMargins(0, 0, 0, 12);
    quantityRow->setSpacing(12);
    quantityRow->addWidget(quantity_, 1, Qt::AlignBottom);
    quantityRow->addWidget(currency_, 0, Qt::AlignBottom);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(offerNumber_);
    column->addLayout(quantityRow);
    column->addWidget(new CreateOfferInputGroupShell(vat_));
    // The caption depends on the language and on isVatFree_, so the handler goes through
    // relabelVat, which reads the flag at that moment.
    VyrelThemeScope::followLanguage(this, [this] { relabelVat(); });
}

void CreateOfferSettingsCard::setCurrency(const QString &code)
{
    currency_->setCode(code);
}

void CreateOfferSettingsCard::setVatFree(bool isVatFree)
{
    // The flag is stored first because the switch position and the caption are both worked out
    // from it.
    isVatFree_ = isVatFree;
    vat_->setValue(!isVatFree_);
    relabelVat();
}

void CreateOfferSettingsCard::relabelVat()
{
    vatLabel_->setText(LabelTranslation::translate(isVatFree_ ? QStringLiteral("create_offer_vat_excluded")
                                                               : QStringLiteral("create_offer_vat_included")));
}

} // namespace features::offers
