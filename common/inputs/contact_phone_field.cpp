/*
 * Puts a country selector in front of a labelled phone input and keeps the selector's calling
 * code, the formatter and options_.country in step. A new country comes from the picker or from a
 * pasted international number, and both only report it through onCountryChanged. The field itself
 * switches when setCountry is called. An error message on display is judged again after each edit
 * and each switch.
 */
#include "common/common_namespace.h"
#include "common/inputs/contact_phone_field.h"

#include "common/widgets/app_keyboard_button.h"

#include "common/inputs/show_contact_phone_country_picker.h"
#include "common/utils/contact_phone_constants.h"
#include "common/utils/contact_phone_input_formatter.h"
#include "common/utils/contact_phone_number.h"
#include "common/widgets/app_vyrel_item_ripple_constants.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace common {

namespace {

// "+90" and a chevron on a 6 px rounded, pressable area.
class CountrySelector : public AppKeyboardButton {
public:
    CountrySelector()
    {
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the selector, but a click on it does not take the focus, so the caret can
        // stay in the number.
        setFocusPolicy(Qt::TabFocus);
        // Makes Qt repaint when the pointer enters or leaves, which the hover fill in paintEvent
        // depends on.
        setAttribute(Qt::WA_Hover);
    }

    // Padding of 4 px on each side, the text, and 18 px for the chevron: a text 25 px wide gives
    // 51 by 28. paintEvent places its parts with the same numbers, so the two must change
    // together.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return QSize(4 + metrics.horizontalAdvance(text()) + 18 + 4, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const VyrelColorScheme &colors = VyrelThemeScope::current().colors;
        const QColor textColor = colors.foreground;
        // Keyboard focus gets the same fill as hover, and a press outranks both.
        if (underMouse() || isDown() || hasFocus()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 6, 6);
            p.fillPath(shape, isDown() ? AppVyrelItemRippleConstants::splashColor(textColor)
                                       : AppVyrelItemRippleConstants::hoverColor(textColor));
        }
        p.setFont(font());
        p.setPen(textColor);
        const QFontMetrics metrics(font());
        const int textWidth = metrics.horizontalAdvance(text());
        p.drawText(QRect(4, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        AppDuziva::paint(p, QRectF(4 + textWidth, (height() - 18) / 2.0, 18, 18),
                         KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::chevronDown), 18,
                         colors.mutedForeground);
    }
};

} // namespace

ContactPhoneField::ContactPhoneField(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , selector_(new CountrySelector)
{
    // The same formatter object goes into the input's list below, so a later setCountry on it also
    // changes how the input groups its digits.
    formatter_ = std::make_shared<ContactPhoneInputFormatter>(
        options_.country,
        [this](const ContactPhoneParsedNumber &number) { handleInternationalPaste(number); });

    VyrelTextStyle selectorStyle = VyrelThemeScope::current().typography.step(4).withSize(13);
    selectorStyle.weight = 500;
    selector_->setFont(selectorStyle.font());
    selector_->setText(QLatin1Char('+') + ContactPhoneConstants::dialCode(options_.country));
    connect(selector_, &QAbstractButton::clicked, this, [this] { openCountryPicker(); });

    AppLabeledTextField::Options field;
    field.label = options_.label;
    field.keyboardType = AppKeyboardType::phone;
    field.capitalization = AppTextCapitalization::none;
    field.inputFormatters = {formatter_};
    field.validator = options_.validator;
    field.errorsAreTranslationKeys = options_.errorsAreTranslationKeys;
    field.errorText = options_.errorText;
    field.showError = options_.showError;
    field.leadingPrefix = selector_;
    input_ = new AppLabeledTextField(std::move(field));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(input_);
    // A message that is showing follows the number as it is corrected.
    connect(input_, &AppLabeledTextField::textChanged, this, [this] { revalidateShownError(); });
}

// Only a message already on display is judged again, so a number that is still being typed for the
// first time is not marked as wrong.
void ContactPhoneField::revalidateShownError()
{
    if (input_->isFormField() && input_->displayedError())
        input_->validate();
}

// Does not call onCountryChanged, so the owner can call it from inside that callback without
// starting a loop.
void ContactPhoneField::setCountry(const QString &country)
{
    options_.country = country;
    formatter_->setCountry(country);
    selector_->setText(QLatin1Char('+') + ContactPhoneConstants::dialCode(country));
    // The new calling code can be longer or shorter than the old one, so the layout has to ask for
    // the size hint again.
    selector_->updateGeometry();
    selector_->update();
    // The same digits may be right for the new country: a shown message is judged again.
    revalidateShownError();
}

QString ContactPhoneField::text() const
{
    return input_->text();
}

void ContactPhoneField::setText(const QString &text)
{
    input_->setText(text);
}

// A pasted number of the current country is no change and is not reported. For another country the
// field keeps showing the old one until setCountry is called.
void ContactPhoneField::handleInternationalPaste(const ContactPhoneParsedNumber &number)
{
    if (number.country != options_.country && options_.onCountryChanged)
        options_.onCountryChanged(number.country);
}

QFuture<void> ContactPhoneField::openCountryPicker()
{
    // The field may be gone by the time a choice is made (the page closed under the sheet).
    QPointer<ContactPhoneField> self(this);
    return showContactPhoneCountryPicker(
        this,
        [self](const QString &country) {
            // Choosing the current country again ends here and leaves the text as it was typed.
            if (!self || country == self->options_.country)
                return;
            if (self->options_.onCountryChanged)
                self->options_.onCountryChanged(country);
            // The callback is the owner's code and may have destroyed the field, so the pointer is
            // tested a second time before input_ is used.
            if (!self)
                return;
            // The digits are read as a number of the chosen country and regrouped only if they
            // parse; otherwise the text stays. The parameter is used rather than options_.country,
            // which changes only if the owner has called setCountry.
            if (const auto number = ContactPhoneNumber::tryParse(self->input_->text(), country))
                self->input_->setText(ContactPhoneNumber::nationalFormatting(*number));
        },
        options_.country);
}

} // namespace common
