/*
 * Builds the titled label/value cards of the order detail screens. The card's constructor turns
 * each row into a widget through rowWidget, stacks them with dividers and puts the result in a
 * list card under a section title. titled() gives the same frame to any other body, and both
 * static helpers return parentless widgets for the caller to place. Titles keep their translation
 * key and set their text and colours in theme and language callbacks.
 */
#include "features/features_namespace.h"
#include "features/orders/detail/widgets/order_detail_section_card.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/services/contact_phone_dial_service.h"
#include "common/widgets/app_list_divider.h"
#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace features::orders {

namespace {

// The value of a phone row: a press dials.
class DialLabel : public QLabel {
public:
    // The number to dial is kept apart from the text, so the row can show a formatted number while
    // another string is dialled.
    DialLabel(const QString &text, QString number)
        : QLabel(text)
        , number_(std::move(number))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Dialling waits for the release and needs it inside the label, so dragging off before
        // letting go cancels the call. Other buttons go on to QLabel.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            ContactPhoneDialService::launchDialer(number_);
            return;
        }
        QLabel::mouseReleaseEvent(event);
    }

private:
    QString number_;
};

} // namespace

OrderDetailSectionTitle::OrderDetailSectionTitle(const QString &titleKey, QWidget *parent)
    : QLabel(parent)
    , titleKey_(titleKey)
{
    setObjectName(QStringLiteral("orderDetailSectionTitle"));
    setWordWrap(true);
    setContentsMargins(4, 0, 4, 0);
    // The theme is read inside the callback, not captured, so every run picks up the theme current
    // at that moment.
    VyrelThemeScope::followTheme(this, [this] {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        VyrelTextStyle style = theme.typography.step(4).withSize(10).withWeight(500);
        style.letterSpacing = 0.2;
        setFont(style.font());
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, theme.colors.mutedForeground);
        setPalette(palette);
    });
    // The key is stored rather than the translated text, since the text has to be looked up again
    // when the language changes.
    VyrelThemeScope::followLanguage(this, [this] { setText(LabelTranslation::translateUpper(titleKey_)); });
}

QWidget *OrderDetailSectionCard::rowWidget(const OrderDetailInfoRow &row)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("orderDetailInfoRow"));
    auto *line = new QHBoxLayout(widget);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(12);
    auto *label = new QLabel(row.label);
    label->setObjectName(QStringLiteral("orderDetailInfoLabel"));
    label->setFont(theme.typography.step(4).withSize(12).withWeight(400).font());
    VyrelThemeScope::colorLabel(label, &VyrelColorScheme::mutedForeground);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLabel *value = row.dialNumber ? new DialLabel(row.value, *row.dialNumber) : new QLabel(row.value);
    value->setObjectName(QStringLiteral("orderDetailInfoValue"));
    // An emphasized value is set in size 15 and weight 700, a normal one in 13 and 500.
    value->setFont(theme.typography.step(4).withSize(row.emphasized ? 15 : 13).withWeight(row.emphasized ? 700 : 500).font());
    // A number to dial reads as a link.
    if (row.dialNumber)
        VyrelThemeScope::colorLabelAsLink(value);
    else
        VyrelThemeScope::colorLabel(value, &VyrelColorScheme::foreground);
    value->setWordWrap(true);
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // A dial number wins over selectable: with both set, the row still gets no text interaction,
    // so a press means dialling and not the start of a selection.
    value->setTextInteractionFlags(row.dialNumber || !row.selectable ? Qt::NoTextInteraction : Qt::TextSelectableByMouse);
    // Only emphasized values carry the property; on the others it reads as an invalid QVariant,
    // which converts to false.
    if (row.emphasized)
        value->setProperty("emphasized", true);
    line->addWidget(label, 0, Qt::AlignTop);
    // The stretch gives the value the width the label leaves, and long values wrap within it.
    line->addWidget(value, 1);
    return widget;
}

QWidget *OrderDetailSectionCard::titled(const QString &titleKey, QWidget *body, const QString &objectName)
{
    auto *section = new QWidget;
    section->setObjectName(objectName);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!titleKey.isEmpty())
        column->addWidget(new OrderDetailSectionTitle(titleKey));
    column->addWidget(new DashboardListCard(body, {}, QMargins(), std::nullopt, false));
    return section;
}

OrderDetailSectionCard::OrderDetailSectionCard(const QString &titleKey, const QList<OrderDetailInfoRow> &rows,
                                               QWidget *parent)
    : QWidget(parent)
    , titleKey_(titleKey)
    , rows_(rows)
{
    setObjectName(QStringLiteral("orderDetailSectionCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Without rows the constructor stops before the title is made. titleKey() and rows() still
    // answer, as the members are already set.
    if (rows.isEmpty()) {
        setFixedHeight(0);
        hide();
        return;
    }
    auto *stack = new QWidget;
    auto *stackLayout = new QVBoxLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        // Dividers go between rows only: three rows get two.
        if (i > 0)
            stackLayout->addWidget(new AppListDivider);
        stackLayout->addWidget(rowWidget(rows.at(i)));
    }
    column->addWidget(new OrderDetailSectionTitle(titleKey));
    column->addWidget(new DashboardListCard(stack, {}, QMargins(), std::nullopt, false));
}

} // namespace features::orders
