/*
 * Builds the scrolling create-order form from an offer: a customer section, a card with the tank's
 * rows, an options section and the submit button. Input leaves through callbacks handed in at
 * construction, while the owner pushes state back through setters for the phone country,
 * validation errors, units hint and saving. The customer section asks OrderCreateContactPolicy
 * which contact details are needed and builds just those fields, so its field pointers can stay
 * null for the widget's whole life. Error texts come from CreateOrderController's validators and
 * are worked out again when the country changes, because the phone check depends on it.
 */
#include "features/orders/creation/pages/create_order_page_body.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/inputs/app_text_area.h"
#include "common/inputs/contact_phone_field.h"
#include "common/inputs/form_card_width_limiter.h"
#include "common/selection/app_sliding_segmented_control.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_shake.h"
#include "common/widgets/inset_padded_scroll_area.h"
#include "core/localization/label_translation.h"
#include "features/orders/creation/pages/order_create_section_card.h"
#include "ui/theme/app_icon_data.h"
#include "features/orders/creation/create_order_controller.h"
#include "features/orders/creation/order_create_display.h"
#include "features/orders/domain/rules/order_create_contact_policy.h"
#include "features/orders/domain/rules/order_from_offer_builder.h"
#include "ui/glass/app_view_insets.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/theme/app_ui_layout_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::orders {

namespace {

// The skeleton page has its own constant with the same value; change both together, or the form
// changes width when the real page takes the placeholder's place.
constexpr int kMaxContentWidth = 520;
constexpr char32_t kCreateOrderGlyph = 0xE145;

// Small muted text (12 pt) that follows the theme.
QLabel *mutedHint(const QString &text, const QString &objectName)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // The font is taken once, when the label is made; only the colour is set again in the callback
    // below.
    label->setFont(VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(400).font());
    VyrelThemeScope::followTheme(label, [label] {
        // Starts from the label's own palette so that the roles other than WindowText keep their
        // colours.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, VyrelThemeScope::current().colors.mutedForeground);
        label->setPalette(palette);
    });
    return label;
}

AppSlidingSegmentedControl::Segments prioritySegments()
{
    AppSlidingSegmentedControl::Segments segments;
    // The order of this list is the order of the segments. Each segment's value is the priority as
    // an int, which has to match both the int given as the initial selection and the cast back to
    // OrderPriority in onChanged.
    for (const OrderPriority priority : {OrderPriority::urgent, OrderPriority::high, OrderPriority::normal, OrderPriority::low})
        segments << qMakePair(QVariant(int(priority)), LabelTranslation::translate(OrderPriorityStorage::labelKey(priority)));
    return segments;
}

} // namespace

// ---- customer -----------------------------------------------------------------------------------

OrderCreateCustomerSection::OrderCreateCustomerSection(const offers::Offer &offer, const QString &phoneCountry,
                                                       std::function<void(const QString &)> onCountryChanged, QWidget *parent)
    : QWidget(parent)
    , country_(phoneCountry)
{
    setObjectName(QStringLiteral("orderCreateCustomerSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new OrderCreateSectionCard(
        QStringLiteral("offer_detail_section_customer"),
        OrderCreateDisplay::customerPreviewRows(offer, LabelTranslation::currentLanguage())));
    // With nothing to capture, the hint and both fields stay null, which is why the setters test
    // the pointers before using them.
    if (!OrderCreateContactPolicy::needsContactCapture(offer))
        return;

    column->addSpacing(16);
    hint_ = mutedHint(LabelTranslation::translate(QStringLiteral("order_create_contact_required_hint")),
                      QStringLiteral("orderCreateContactHint"));
    column->addWidget(hint_);
    column->addSpacing(8);
    if (OrderCreateContactPolicy::needsContactName(offer)) {
        AppLabeledTextField::Options name;
        name.label = LabelTranslation::translate(QStringLiteral("create_offer_contact_name"));
        name.capitalization = AppTextCapitalization::words;
        // setShowValidationErrors hands over what the validator returns without translating it, so
        // the field has to treat the text as a key.
        name.errorsAreTranslationKeys = true;
        contact_ = new AppLabeledTextField(std::move(name));
        contact_->setObjectName(QStringLiteral("orderCreateContactName"));
        column->addWidget(contact_);
    }
    // The gap belongs between two fields, so it is added only when both are shown; a lone field
    // follows the hint's 8 directly.
    if (OrderCreateContactPolicy::needsContactName(offer) && OrderCreateContactPolicy::needsContactPhone(offer))
        column->addSpacing(12);
    if (OrderCreateContactPolicy::needsContactPhone(offer)) {
        ContactPhoneField::Options phone;
        phone.label = LabelTranslation::translate(QStringLiteral("create_offer_contact_phone"));
        phone.country = phoneCountry;
        phone.onCountryChanged = std::move(onCountryChanged);
        phone.errorsAreTranslationKeys = true;
        phone_ = new ContactPhoneField(std::move(phone));
        phone_->setObjectName(QStringLiteral("orderCreateContactPhone"));
        column->addWidget(phone_);
    }
}

void OrderCreateCustomerSection::setPhoneCountry(const QString &country)
{
    // Stored before the errors are worked out again, since the phone check reads country_, and
    // stored even when there is no phone field. With errors off, the last call just sets empty
    // error texts.
    country_ = country;
    if (phone_)
        phone_->setCountry(country);
    setShowValidationErrors(showErrors_);
}

void OrderCreateCustomerSection::setShowValidationErrors(bool show)
{
    showErrors_ = show;
    if (contact_) {
        // No value from the validator becomes an empty string, the same text that is set when
        // errors are off. The text is read now, so typing afterwards changes the error only at the
        // next call.
        contact_->setErrorText(show ? CreateOrderController::validateRequiredContactName(contact_->text()).value_or(QString()) : QString());
    }
    if (phone_) {
        phone_->input()->setErrorText(
            show ? CreateOrderController::validateRequiredPhone(phone_->text(), country_).value_or(QString()) : QString());
    }
}

// ---- options ------------------------------------------------------------------------------------

OrderCreateOptionsSection::OrderCreateOptionsSection(OrderPriority priority, std::function<void(OrderPriority)> onPriorityChanged,
                                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("orderCreateOptionsSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(orderCreateSectionTitle(QStringLiteral("order_create_priority_label")));
    column->addSpacing(8);

    AppSlidingSegmentedControl::Options choice;
    choice.selected = int(priority);
    choice.segments = prioritySegments();
    // The callback may be empty, and a change is then ignored. The value that arrives is the int
    // put in by prioritySegments.
    choice.onChanged = [onPriorityChanged = std::move(onPriorityChanged)](const QVariant &value) {
        if (onPriorityChanged)
            onPriorityChanged(OrderPriority(value.toInt()));
    };
    priority_ = new AppSlidingSegmentedControl(std::move(choice));
    priority_->setObjectName(QStringLiteral("orderCreatePriority"));
    column->addWidget(priority_);
    column->addSpacing(16);

    AppTextArea::Options notes;
    notes.label = LabelTranslation::translate(QStringLiteral("order_create_special_notes"));
    notes.hint = LabelTranslation::translate(QStringLiteral("order_create_special_notes_hint"));
    notes.capitalization = AppTextCapitalization::sentences;
    // Shares the order builder's own limit, so the field and the builder cannot drift apart on the
    // longest note.
    notes.maxLength = OrderFromOfferBuilder::kMaxSpecialNotesLength;
    notes_ = new AppTextArea(std::move(notes));
    notes_->setObjectName(QStringLiteral("orderCreateSpecialNotes"));
    column->addWidget(notes_);

    // Built empty; setUnitsHint fills it. The 16 above it is a spacer of its own and stays while
    // the label is hidden, so the submit button then sits 16 + 12 = 28 below the notes.
    unitsHint_ = mutedHint(QString(), QStringLiteral("orderCreateUnitsHint"));
    column->addSpacing(16);
    column->addWidget(unitsHint_);
    // Without an explicit hide the label would appear together with its parent.
    unitsHint_->hide();
}

void OrderCreateOptionsSection::setEnabledForInput(bool enabled)
{
    notes_->setEnabled(enabled);
    priority_->setEnabled(enabled);
}

void OrderCreateOptionsSection::setUnitsHint(const std::optional<QString> &hint)
{
    // Presence decides visibility, not content: no value clears and hides the label, while an
    // empty string would still show it.
    unitsHint_->setText(hint.value_or(QString()));
    unitsHint_->setVisible(hint.has_value());
}

// ---- body ---------------------------------------------------------------------------------------

CreateOrderPageBody::CreateOrderPageBody(const offers::Offer &offer, const QString &phoneCountry, OrderPriority priority,
                                         Actions actions, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("createOrderPageBody"));
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The actions came by value, so each callback can be moved into the one part that uses it.
    customer_ = new OrderCreateCustomerSection(offer, phoneCountry, std::move(actions.onCountryChanged));
    column->addWidget(customer_);
    column->addSpacing(16);
    column->addWidget(new OrderCreateSectionCard(QStringLiteral("offer_detail_section_tank"),
                                                         OrderCreateDisplay::fromOffer(offer, LabelTranslation::currentLanguage()).rows));
    column->addSpacing(16);
    options_ = new OrderCreateOptionsSection(priority, std::move(actions.onPriorityChanged));
    column->addWidget(options_);
    column->addSpacing(12);
    submit_ = new AppLoadingPrimaryButton(false, std::move(actions.onSubmit),
                                          LabelTranslation::translate(QStringLiteral("order_create_submit")),
                                          AppIconData::duziva(kCreateOrderGlyph));
    submit_->setObjectName(QStringLiteral("orderCreateSubmit"));
    submit_->setExpanded(true);
    column->addWidget(submit_);

    // The shake wraps only the form and sits inside the width limiter, so the scroll area is not
    // part of it.
    shake_ = new AppShake(form);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(new FormCardWidthLimiter(shake_, kMaxContentWidth));
    // Takes up the spare height, which keeps a form shorter than the viewport at the top.
    contentLayout->addStretch(1);
    scroll_ = new InsetPaddedScrollArea(content, QMargins(16, 16, 16, 24), QStringLiteral("createOrderScroll"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
}

void CreateOrderPageBody::setState(bool submitting, bool canSubmit)
{
    // canSubmit is used as given and not combined with submitting, so the caller has to pass false
    // for a button that should be disabled while saving.
    submit_->setLoadingState(submitting);
    submit_->setEnabled(canSubmit);
    options_->setEnabledForInput(!submitting);
}

} // namespace features::orders
