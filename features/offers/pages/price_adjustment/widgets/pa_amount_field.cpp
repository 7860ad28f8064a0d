/*
 * Couples a text field to one amount text of the state through the three functions of its Binding.
 * An edit goes out through onEdited and the clear button through onClear; whatever the state then
 * holds comes back through textsChanged and pullText(). The symbol, hint and error are not read
 * here but pushed in by the owning card.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/pa_amount_field.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/inputs/vyrel_field_frame.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/utils/locale_number_text_input_formatter.h"
#include "features/offers/pages/price_adjustment/widgets/pa_amount_field_suffix.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::offers {

PaAmountField::PaAmountField(PriceAdjustmentState *state, const QString &identifyingKey, Binding binding,
                             QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , binding_(std::move(binding))
{
    setObjectName(identifyingKey);
    AppLabeledTextField::Options options;
    options.keyboardType = AppKeyboardType::numberDecimal;
    options.capitalization = AppTextCapitalization::none;
    // The formatter gets a function instead of a fixed code, so it can ask the state for the
    // language in force.
    options.inputFormatters = {std::make_shared<LocaleNumberTextInputFormatter>(
        [state] { return state->numberLanguageCode(); })};
    // Only a starting value; setCurrencySymbol() replaces it once the owner knows the currency.
    options.prefixText = QStringLiteral("₺ ");
    // Only edits reach the state: a click or an arrow key that merely moves the cursor is not an
    // adjustment and must not drop another one the user set.
    options.onChanged = [this](const QString &text) {
        // A binding may leave a function out, and calling an empty std::function would throw.
        if (binding_.onEdited)
            binding_.onEdited(text);
    };
    // suffix_ stays null until the field runs this builder, which is also the first moment the
    // editor is available to the suffix.
    options.suffixBuilder = [this](AppLabeledTextField *, QLineEdit *editor) -> QWidget * {
        suffix_ = new PaAmountFieldSuffix(editor, [this] {
            if (binding_.onClear)
                binding_.onClear();
        });
        return suffix_;
    };
    field_ = new AppLabeledTextField(std::move(options));
    field_->editor()->setObjectName(identifyingKey + QStringLiteral("_editor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field_);
    connect(state_, &PriceAdjustmentState::textsChanged, this, &PaAmountField::pullText);
    // The signal reports later changes only, so the text the state already holds is fetched once
    // here.
    pullText();
}

QLineEdit *PaAmountField::editor() const
{
    return field_->editor();
}

void PaAmountField::pullText()
{
    const QString text = binding_.text ? binding_.text() : QString();
    // Equal text is left alone, so an edit the state stored unchanged is not written back into the
    // field being typed in.
    if (field_->text() != text)
        field_->setText(text);
}

void PaAmountField::setCurrencySymbol(const QString &symbol)
{
    // The label is found by its object name inside the frame; if there is none, the call changes
    // nothing.
    if (auto *prefix = field_->frame()->findChild<QLabel *>(QStringLiteral("prefixText")))
        prefix->setText(symbol + QLatin1Char(' '));
}

void PaAmountField::setHint(const QString &hint)
{
    if (field_->editor()->placeholderText() != hint)
        field_->editor()->setPlaceholderText(hint);
}

void PaAmountField::setError(bool showError, const QString &message)
{
    showError_ = showError;
    // The message is dropped along with the error, so errorMessage() cannot return a text that no
    // longer applies.
    message_ = showError ? message : QString();
    field_->setErrorText(message_);
    // A field outside a form shows the error state only with a message; a mark without one is
    // set on the frame directly.
    field_->frame()->setError(showError_);
}

} // namespace features::offers
