/*
 * Shows the chosen payment type with a tag for its price adjustment, and lets the user pick
 * another one. The state holds the choice: openPicker writes to it, and refresh reads it back when
 * the state signals a change, so the card keeps no copy of the value. The list of types comes from
 * AppSettings, and refresh also runs when that list, the language or the theme changes. An empty
 * list hides the card and makes openPicker do nothing.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/payment_type_card.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/inputs/show_app_enum_picker.h"
#include "core/localization/label_translation.h"
#include "core/models/payment_type_config.h"
#include "core/stores/app_settings.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/utils/payment_type_adjustment_label.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "features/offers/pages/price_adjustment/widgets/pa_section_panel.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace features::offers {

namespace {

// The row that opens the picker, by mouse or with Enter.
class PickerRow : public QWidget {
public:
    PickerRow(QWidget *content, std::function<void()> onTap)
        : onTap_(std::move(onTap))
    {
        setObjectName(QStringLiteral("paymentTypePickerRow"));
        // Without a focus policy the row would not take keyboard focus, and keyPressEvent below
        // would not be reached.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 14, 12, 14);
        layout->addWidget(content);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The widget that was pressed also receives the release when the pointer has left it, so
        // the bounds check lets the user cancel by dragging off the row.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
        QWidget::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning here keeps the
        // event accepted; other keys go to the base class, which lets them travel on to the
        // parent.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            onTap_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> onTap_;
};

} // namespace

PaymentTypeCard::PaymentTypeCard(PriceAdjustmentState *state, QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , value_(new QLabel)
    , tag_(new QLabel)
{
    setObjectName(QStringLiteral("paymentTypeCard"));
    value_->setObjectName(QStringLiteral("paymentTypeValue"));
    value_->setWordWrap(true);
    tag_->setObjectName(QStringLiteral("paymentTypeAdjustmentTag"));
    tag_->setContentsMargins(8, 3, 8, 3);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(value_);
    // Aligned left so that the tag's border hugs its text instead of stretching over the column.
    texts->addWidget(tag_, 0, Qt::AlignLeft);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addLayout(texts, 1);
    auto *chevron = new AppDuziva(KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::chevronRight), 18);
    VyrelThemeScope::followTheme(chevron, [chevron] { chevron->setColor(VyrelThemeScope::current().colors.mutedForeground); });
    row->addWidget(chevron, 0, Qt::AlignVCenter);

    // Ownership nests here: the row adopts the content, the panel adopts the row and the layout
    // below gives the panel to this card. The row is thus a descendant of the card its callback
    // captures.
    panel_ = new PaSectionPanel(QStringLiteral("create_offer_payment_type_label"), new PickerRow(content, [this] { openPicker(); }));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_);

    connect(state_, &PriceAdjustmentState::changed, this, &PaymentTypeCard::refresh);
    connect(&AppSettings::instance(), &AppSettings::paymentTypesChanged, this, &PaymentTypeCard::refresh);
    VyrelThemeScope::followLanguage(this, [this] { refresh(); });
    VyrelThemeScope::followTheme(this, [this] { refresh(); });
}

void PaymentTypeCard::refresh()
{
    // Without payment types the card keeps an empty box of no size in its place.
    const bool shown = !AppSettings::instance().paymentTypes().isEmpty();
    setVisible(shown);
    if (!shown)
        return;
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    const QString language = LabelTranslation::currentLanguage();
    const QString type = state_->paymentType();
    // An empty type means that nothing is chosen; the label then shows a translated text instead
    // of a blank line.
    value_->setText(type.isEmpty() ? LabelTranslation::translate(QStringLiteral("no_payment_types")) : type);
    value_->setFont(theme.typography.step(4).withSize(13).withWeight(500).font());
    QPalette palette = value_->palette();
    palette.setColor(QPalette::WindowText, theme.colors.foreground);
    value_->setPalette(palette);

    const double percent = state_->paymentTypeAdjustmentPercent();
    // Only an exact zero hides the tag. Its old text and colours stay in place while hidden and
    // are rewritten below before they matter again.
    tag_->setVisible(percent != 0);
    if (percent == 0)
        return;
    // The sign picks the wording and the colours, and the number is shown without it. For example,
    // -5 gives the discount text with 5, and 5 gives the term difference text with 5.
    const bool discount = percent < 0;
    const QString amount = LocaleNumberHelper::formatPercentage(LocaleNumberHelper::format(language, std::abs(percent)), language);
    tag_->setText(LabelTranslation::translate(discount ? QStringLiteral("payment_type_applied_discount")
                                                       : QStringLiteral("payment_type_applied_term_difference"))
                      .replace(QStringLiteral("{percent}"), amount));
    tag_->setProperty("discount", discount);
    tag_->setFont(theme.typography.step(4).withSize(11).withWeight(600).font());
    const QColor ink = discount ? AppUiColorConstants::adjustmentPositiveInk() : AppUiColorConstants::adjustmentAlertInk();
    const QColor border = discount ? AppUiColorConstants::adjustmentPositiveBorder(theme.isDark())
                                   : AppUiColorConstants::adjustmentAlertBorder(theme.isDark());
    // The colours are written as #AARRGGBB so that a translucent border keeps its alpha. The first
    // arg call fills both colours in one pass and the second fills the radius.
    tag_->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %2; border-radius: %3px; }")
                            .arg(ink.name(QColor::HexArgb), border.name(QColor::HexArgb))
                            .arg(PriceAdjustmentConstants::kSmallRadius));
}

void PaymentTypeCard::openPicker()
{
    // This is a copy, and both lambdas below keep it, so the labels shown and the percentage
    // applied come from the same list even if the settings change while the picker is open.
    const QList<PaymentTypeConfig> types = AppSettings::instance().paymentTypes();
    // openPicker is public and can be called while the card is hidden, so the empty list is
    // checked here as well.
    if (types.isEmpty())
        return;
    QList<QVariant> options;
    for (const PaymentTypeConfig &type : types)
        options.append(type.label());
    const QString language = LabelTranslation::currentLanguage();
    // Options are plain label strings, so the type is looked up again by its label. A type with an
    // adjustment gets it added in brackets; one with 0 percent keeps its bare label. The addition
    // is for display only: the option's value stays the bare label.
    const auto labelOf = [types, language](const QVariant &option) -> QString {
        const QString label = option.toString();
        for (const PaymentTypeConfig &type : types) {
            if (type.label() == label && type.adjustmentPercent() != 0)
                return label + QStringLiteral(" (") + calculator::PaymentTypeAdjustmentLabel::format(type, language)
                       + QLatin1Char(')');
        }
        return label;
    };
    // The card does not own the state, and the choice may come after the state is gone. QPointer
    // turns null when the object is destroyed, which the callback checks first.
    QPointer<PriceAdjustmentState> state = state_;
    showAppEnumPicker(this, LabelTranslation::translate(QStringLiteral("create_offer_payment_type_label")), options,
                      state_->paymentType(), labelOf, [state, types](const QVariant &chosen) {
                          if (!state)
                              return;
                          const QString label = chosen.toString();
                          // The label and its percentage are handed over together, so the state
                          // does not have to look the type up. The card's own texts follow through
                          // refresh when the state emits changed.
                          state->onPaymentTypeSelected(label, PaymentTypeConfig::adjustmentForLabel(types, label));
                      });
}

} // namespace features::offers
