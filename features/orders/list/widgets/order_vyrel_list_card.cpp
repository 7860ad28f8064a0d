/*
 * Builds one order's card a single time, in the constructor, from a copy of its options: a leading
 * column, a text column and a wrapping footer. Badges and lines that do not apply are not created,
 * so their pointers stay null. The leading, main and footer containers let mouse events through,
 * which leaves presses and hovering to the card itself. The event handlers keep pressed_ and
 * hovered_ and ask for a repaint, and paintEvent() turns them into a highlight behind the
 * children.
 */
#include "features/orders/list/widgets/order_vyrel_list_card.h"

#include "common/dashboard/list_material_badge_style.h"
#include "common/widgets/app_elided_label.h"
#include "common/widgets/app_vyrel_item_ripple_constants.h"
#include "common/widgets/app_vyrel_tinted_badge.h"
#include "common/widgets/app_wrap_layout.h"
#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/domain/offer_material_type.h"
#include "features/orders/list/order_list_badge_styles.h"
#include "features/orders/list/order_list_card_display.h"
#include "features/orders/list/order_status_display.h"
#include "features/orders/domain/rules/order_work_order_display.h"
#include "features/orders/list/widgets/order_list_volume_badge.h"
#include "features/orders/list/widgets/order_list_work_order_badge.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace features::orders {

namespace {

// Width of the whole leading column; the volume badge is fixed to it as well.
constexpr int kOrderCardLeadingWidth = 82;
constexpr int kOrderCustomerMaxLines = 3;

QFont orderCardFont(int pixelSize, int weight)
{
    return VyrelThemeScope::current().typography.step(4).withSize(pixelSize).withWeight(weight).font();
}

// A muted single line. The accessible name is given the whole text, so it does not depend on how
// much of the label is visible.
AppElidedLabel *orderCardLine(const QString &text, const QString &name)
{
    auto *label = new AppElidedLabel(text);
    label->setObjectName(name);
    label->setFont(orderCardFont(12, 400));
    VyrelThemeScope::colorLabel(label, &VyrelColorScheme::mutedForeground);
    label->setAccessibleName(text);
    return label;
}

// The colours come as a callable. The lambdas given here ask for the dark or light theme when they
// run, not when the card is built, so they must not capture a finished colour.
AppVyrelTintedBadge *orderCardBadge(const QString &text, const QString &name, AppVyrelTintedBadge::Colors colors)
{
    auto *badge = new AppVyrelTintedBadge(text, std::move(colors));
    badge->setObjectName(name);
    return badge;
}

// The customer over at most three lines, the third ending in an ellipsis when it is longer.
class OrderCustomerLabel : public QLabel {
public:
    explicit OrderCustomerLabel(const QString &text)
        : full_(text)
    {
        setObjectName(QStringLiteral("orderCustomer"));
        setFont(orderCardFont(14, 600));
        VyrelThemeScope::colorLabel(this, &VyrelColorScheme::foreground);
        setWordWrap(true);
        setAccessibleName(text);
        QLabel::setText(text);
        // Ignoring the text's own width keeps a long customer name from widening the card; the
        // layout decides the width and the text wraps within it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Needs the font set above, as the limit is three times its line spacing.
        setMaximumHeight(kOrderCustomerMaxLines * QFontMetrics(font()).lineSpacing());
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Cuts from the stored full text at each new width, so a card that grows wider gets back
        // the words it lost when it was narrow.
        QLabel::resizeEvent(event);
        QLabel::setText(clipped(width()));
    }

private:
    // Measures the wrapped text against the height of three lines and drops one character at a
    // time until it fits with the ellipsis. With a line spacing of 18 the limit is 54: a name that
    // wraps to four lines measures 72 and is shortened. The rectangle's height of 100000 leaves
    // the measurement unbounded downwards.
    QString clipped(int width) const
    {
        const QFontMetrics m(font());
        const int limit = kOrderCustomerMaxLines * m.lineSpacing();
        // Before the first layout there may be no width to wrap in, so the full text is kept.
        if (width <= 0 || m.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, full_).height() <= limit)
            return full_;
        QString text = full_;
        while (!text.isEmpty()) {
            text.chop(1);
            // Trimming first avoids a space between the last word and the ellipsis.
            const QString candidate = text.trimmed() + QStringLiteral("…");
            if (m.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, candidate).height() <= limit)
                return candidate;
        }
        // Reached when not even the ellipsis alone fits, or when the name is empty; the maximum
        // height then does the cutting.
        return full_;
    }

    QString full_;
};

} // namespace

OrderVyrelListCard::OrderVyrelListCard(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("orderListCard_") + options_.order.id);
    const Order &order = options_.order;
    // A card without a tap action takes no keyboard focus and keeps the ordinary cursor, in line
    // with the handlers below, which ignore it too.
    if (isTappable()) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    row->addWidget(buildLeading(), 0, Qt::AlignTop);

    auto *main = new QWidget;
    main->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (options_.hasPendingRevision) {
        pendingRevision_ = orderCardBadge(LabelTranslation::translate(QStringLiteral("order_revision_request_title")),
                                          QStringLiteral("orderPendingRevisionBadge"),
                                          [] { return AppListBadgeColors::vatExcluded(VyrelThemeScope::isDark()); });
        column->addWidget(pendingRevision_, 0, Qt::AlignLeft);
    }
    customer_ = new OrderCustomerLabel(order.customerTitle);
    column->addWidget(customer_);
    metadata_ = orderCardLine(OrderListMetadataDisplay::primaryLine(order, options_.languageCode), QStringLiteral("orderMetadata"));
    column->addWidget(metadata_);
    if (options_.showCreator) {
        // Pending wins over a name. The no-break space keeps the line from being empty, so it
        // holds its place; a missing name or one of blanks alone, such as "  ", becomes "-".
        const QString name = options_.creatorPending ? QString(QChar(0x00A0))
            : options_.creatorName && !options_.creatorName->trimmed().isEmpty() ? *options_.creatorName
                                                                                 : QStringLiteral("-");
        creator_ = orderCardLine(name, QStringLiteral("orderCreator"));
        column->addWidget(creator_);
    }
    // Without a number the text column says so in a line of its own.
    if (!order.workOrderNumber) {
        workOrderLine_ = orderCardLine(OrderWorkOrderDisplay::listLabel(order), QStringLiteral("orderWorkOrderLine"));
        column->addWidget(workOrderLine_);
    }
    column->addSpacing(2);
    column->addWidget(buildFooter());
    // A taller leading column leaves its extra height below the footer, not between the lines.
    column->addStretch(1);
    row->addWidget(main, 1);
    setAccessibleName(order.customerTitle);
}

// Fills the column from top to bottom in the order shown: work order, volume, material, official.
// Called by the constructor, which owns the result through its layout.
QWidget *OrderVyrelListCard::buildLeading()
{
    const Order &order = options_.order;
    auto *leading = new QWidget;
    leading->setObjectName(QStringLiteral("orderLeading"));
    leading->setFixedWidth(kOrderCardLeadingWidth);
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(leading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The display rule decides whether there is a badge at all; without one the volume moves to
    // the top.
    if (const std::optional<OrderWorkOrderBadge> badge = OrderWorkOrderDisplay::listLeadingBadge(order)) {
        OrderListWorkOrderBadge::Options options;
        options.value = *badge;
        options.numberFontSize = 16;
        options.revisionFontSize = 10;
        workOrder_ = new OrderListWorkOrderBadge(options);
        column->addWidget(workOrder_);
    }
    volume_ = new OrderListVolumeBadge(LocaleNumberHelper::format(options_.languageCode, order.volume, 2));
    // Stretches the badge to the column's 82, past its own kWidth of 58, so that it lines up with
    // its neighbours.
    volume_->setFixedWidth(kOrderCardLeadingWidth);
    column->addWidget(volume_);
    const bool stainless = offers::isStainlessMaterial(order.isStainless, order.material);
    // The flag is captured by value because the callable outlives this method.
    material_ = orderCardBadge(offers::listMaterialTypeLabel(order.isStainless, order.material), QStringLiteral("orderMaterialBadge"),
                               [stainless] { return ListMaterialBadgeStyle::colors(stainless); });
    // Fills the column's width but keeps its own height, leaving spare height to the stretch at
    // the end.
    material_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(material_);
    if (order.isOfficial) {
        official_ = orderCardBadge(LabelTranslation::translate(QStringLiteral("status_official")), QStringLiteral("orderOfficialBadge"),
                                   &AppListBadgeColors::officialProject);
        official_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        column->addWidget(official_);
    }
    column->addStretch(1);
    return leading;
}

// Adds the badges in reading order with a gap of 6 both ways; those that do not fit on a line wrap
// to the next. The status badge is the one that is present for every order.
QWidget *OrderVyrelListCard::buildFooter()
{
    const Order &order = options_.order;
    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("orderFooter"));
    footer->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *wrap = new AppWrapLayout(6, 6, footer);
    wrap->setContentsMargins(0, 0, 0, 0);
    if (OrderListRevisedBadgeDisplay::showsBadge(order, options_.revisedOrderIds)) {
        revised_ = orderCardBadge(LabelTranslation::translate(QStringLiteral("order_list_revised_badge")),
                                  QStringLiteral("orderRevisedBadge"),
                                  [] { return OrderListRevisedBadgeStyle::colors(VyrelThemeScope::isDark()); });
        wrap->addWidget(revised_);
    }
    status_ = orderCardBadge(OrderStatusDisplay::label(order), QStringLiteral("orderStatusBadge"),
                             [kind = OrderListStatusBadgeStyle::kind(order)] {
                                 return OrderListStatusBadgeStyle::colorsForKind(VyrelThemeScope::isDark(), kind);
                             });
    wrap->addWidget(status_);
    if (OrderPriorityDisplay::showsListBadge(order)) {
        priority_ = orderCardBadge(OrderPriorityDisplay::listBadgeLabel(order), QStringLiteral("orderPriorityBadge"),
                                   [priority = order.priority] {
                                       return OrderListPriorityBadgeStyle::colors(VyrelThemeScope::isDark(), priority);
                                   });
        wrap->addWidget(priority_);
    }
    if (const std::optional<QString> assembly = OrderListAssemblyBadgeDisplay::label(order, options_.languageCode)) {
        assembly_ = orderCardBadge(*assembly, QStringLiteral("orderAssemblyBadge"),
                                   [] { return OrderListAssemblyBadgeStyle::colors(VyrelThemeScope::isDark()); });
        wrap->addWidget(assembly_);
    }
    return footer;
}

// Accepting the press makes this widget the receiver of the matching release. Other buttons, and
// presses on a card without an action, go to the base class, which lets the parent have them.
void OrderVyrelListCard::mousePressEvent(QMouseEvent *event)
{
    if (isTappable() && event->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void OrderVyrelListCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The highlight is cleared before the action runs, so it does not stay on while the action
    // opens something.
    pressed_ = false;
    update();
    // Letting go outside the card cancels the tap.
    if (rect().contains(event->position().toPoint()) && options_.onTap)
        options_.onTap();
}

void OrderVyrelListCard::keyPressEvent(QKeyEvent *event)
{
    // Return is the main key and Enter the one on the keypad. Other keys, the space bar among
    // them, go on to the base class.
    if (isTappable() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        options_.onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OrderVyrelListCard::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void OrderVyrelListCard::leaveEvent(QEvent *event)
{
    hovered_ = false;
    // A press ends here too: a release that comes after the pointer has left finds pressed_ false
    // and does not tap.
    pressed_ = false;
    update();
    QWidget::leaveEvent(event);
}

// Paints nothing at rest, so the background behind the card shows. Pressed takes precedence: a
// card that is hovered, focused and pressed gets one fill in the splash colour, while hover and
// keyboard focus share the lighter role.
void OrderVyrelListCard::paintEvent(QPaintEvent *)
{
    if (!isTappable() || !(hovered_ || pressed_ || hasFocus()))
        return;
    QPainter p(this);
    const QColor base = VyrelThemeScope::current().colors.foreground;
    p.fillRect(rect(), pressed_ ? AppVyrelItemRippleConstants::splashColor(base) : AppVyrelItemRippleConstants::hoverColor(base));
}

} // namespace features::orders
