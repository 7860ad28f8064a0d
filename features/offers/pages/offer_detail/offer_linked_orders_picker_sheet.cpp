/*
 * Shows a modal choice among linked orders and hands the result back to an awaiting caller. The
 * coroutine calls openPicker, which passes a builder to the adaptive sheet; the builder makes the
 * list through buildBody and wraps it to suit a side or a bottom sheet. Pressing a row closes the
 * route with that order packed in a QVariant, while the cancel button closes it with no value. The
 * coroutine then tells the two apart by the type of the returned variant.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_linked_orders_picker_sheet.h"

#include "common/widgets/app_keyboard_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"
#include "common/widgets/vyrel_item_group.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::offers {

namespace {

// A bottom sheet whose height the window does not bound stops growing here.
constexpr qreal kUnboundedMaxHeight = 320;

// A row that paints its own text instead of using a style's button look. The text set on the
// button is the single source for both the painting and the accessible name.
class LinkedOrderPickerItem : public AppKeyboardButton {
public:
    explicit LinkedOrderPickerItem(const QString &text, QWidget *parent = nullptr)
        : AppKeyboardButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        // The fixed vertical policy makes the 48 of sizeHint binding, so rows keep their height
        // while stretching to the sheet's width.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumHeight(48);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    QSize sizeHint() const override { return QSize(240, 48); }

protected:
    // Replaces the base painting without calling it, so nothing drawn there appears on these rows.
    // The theme is read on each paint rather than stored.
    void paintEvent(QPaintEvent *) override
    {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        QPainter p(this);
        const VyrelTextStyle style = theme.typography.step(4).withSize(13).withColor(theme.colors.foreground);
        p.setFont(style.font());
        p.setPen(style.color);
        // The text keeps 16 pixels free on each side: a row 240 wide leaves 208 for it, and a
        // longer label is cut with an ellipsis at the right.
        const QRect area = rect().adjusted(16, 0, -16, 0);
        p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(style.font()).elidedText(text(), Qt::ElideRight, area.width()));
    }
};

// Builds the title, one row per order and the cancel button as a widget without a parent; the
// caller must place it in a sheet body. An empty list gives a title with count 0 and no rows.
QWidget *buildBody(const QList<OfferLinkedOrder> &orders)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("offerLinkedOrdersPicker"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *title = makeVyrelLabel(
        LabelTranslation::translate(QStringLiteral("order_view_existing_count"))
            .replace(QStringLiteral("{count}"), QString::number(orders.size())),
        theme.typography.step(4).withSize(17).withWeight(600).withColor(theme.colors.foreground));
    title->setObjectName(QStringLiteral("offerLinkedOrdersPickerTitle"));
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(12);
    auto *group = new VyrelItemGroup;
    for (int i = 0; i < orders.size(); ++i) {
        // A copy, because the click handler below runs long after this call, when the list behind
        // the reference may be gone.
        const OfferLinkedOrder order = orders.at(i);
        auto *item = new LinkedOrderPickerItem(offerLinkedOrderPickerLabel(order));
        item->setObjectName(QStringLiteral("offerLinkedOrderItem_%1").arg(i));
        // The row is its own connection context, so the handler goes away with it. It also tells
        // the navigator which route to close, and the order travels as that route's result.
        QObject::connect(item, &QAbstractButton::clicked, item,
                         [item, order] { AppNavigator::popRouteOf(item, QVariant::fromValue(order)); });
        group->addRow(item);
    }
    column->addWidget(group);
    column->addSpacing(12);
    // Closes the route without a value, which the awaiting coroutine reads as no choice.
    auto *cancel = new AppSecondaryButton([body] { AppNavigator::popRouteOf(body); },
                                          LabelTranslation::translate(QStringLiteral("cancel")), std::nullopt,
                                          false, true, 44);
    cancel->setObjectName(QStringLiteral("offerLinkedOrdersPickerCancel"));
    column->addWidget(cancel);
    return body;
}

} // namespace

// Joins the two parts with a middle dot: offer number "A-12" and label "W-7" give "A-12 · W-7". An
// empty part still leaves the separator in place.
QString offerLinkedOrderPickerLabel(const OfferLinkedOrder &order)
{
    return order.sourceOfferNumber + QStringLiteral(" · ") + order.workOrderLabel;
}

namespace {

// Not a coroutine: the builder is made and handed over outside of any co_await expression.
QFuture<QVariant> openPicker(QWidget *context, const QList<OfferLinkedOrder> &orders)
{
    // Decided once, before the sheet opens, and captured by value together with the orders, so the
    // builder needs nothing from this function's parameters.
    const bool side = AppAdaptiveVyrelSheet::isSideSheet(context);
    return AppAdaptiveVyrelSheet::show(context, [orders, side](QWidget *sheetContext) {
        QWidget *body = buildBody(orders);
        if (!side) {
            // The bottom sheet is as tall as its content up to the computed maximum, for which the
            // constant above serves as the limit when the window gives none.
            AppShrinkWrappedSheetBodyOptions wrap;
            wrap.maxHeight = appBottomSheetScrollMaxHeight(sheetContext, kUnboundedMaxHeight);
            return appShrinkWrappedSheetBody(body, wrap);
        }
        // A side sheet has the window's whole height: the list scrolls freely in it.
        auto *scroll = new QScrollArea;
        scroll->setWidget(body);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->viewport()->setAutoFillBackground(false);
        // Has to follow setWidget, because QScrollArea turns on background filling for the widget
        // it is given. With both fills off, the sheet's own background shows through.
        body->setAutoFillBackground(false);
        return appPaddedSheetBody(scroll);
    });
}

} // namespace

// The orders are taken by value so that they live in the coroutine frame. The context is used only
// before the suspension, so it need not outlive the sheet for this function's sake.
QCoro::Task<std::optional<OfferLinkedOrder>> showOfferLinkedOrdersPickerSheet(QWidget *context,
                                                                              QList<OfferLinkedOrder> orders)
{
    QFuture<QVariant> closed = openPicker(context, orders);
    const QVariant chosen = co_await closed;
    // The type must match exactly. An invalid variant, as left by a close without a value, fails
    // the test and becomes nullopt instead of a default-constructed order.
    if (chosen.metaType() != QMetaType::fromType<OfferLinkedOrder>())
        co_return std::nullopt;
    co_return chosen.value<OfferLinkedOrder>();
}

} // namespace features::offers
