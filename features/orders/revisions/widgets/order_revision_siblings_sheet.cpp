/*
 * Asks which other orders to revise along with the one at hand and gives the ticked ones back to
 * the awaiting caller. The body keeps the ticked ids in a set; a tap flips one id, and the rows
 * are then built again from that set. Continue closes the sheet with a list of ids, which the
 * coroutine matches against its own copy of the eligible orders. Cancel closes it without a value,
 * and the type of the result tells the two apart.
 */
#include "features/features_namespace.h"
#include "features/orders/revisions/widgets/order_revision_siblings_sheet.h"

#include "common/dashboard/app_selectable_list_row.h"
#include "common/widgets/app_list_divider.h"
#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_form_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/locale_number_helper.h"
#include "features/orders/domain/rules/order_work_order_display.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace features::orders {

namespace {

constexpr int kRowHeight = 44;
constexpr qreal kMaxSheetHeightRatio = 0.9;

// The label is created empty because its text comes from the key through translateLabel().
QLabel *mutedText(const QString &key, const QString &objectName)
{
    QLabel *label = makeVyrelLabel(QString(), VyrelThemeScope::current().typography.step(4).withSize(13).withWeight(400));
    label->setObjectName(objectName);
    label->setWordWrap(true);
    VyrelThemeScope::translateLabel(label, key);
    VyrelThemeScope::colorLabel(label, &VyrelColorScheme::mutedForeground);
    return label;
}

} // namespace

OrderRevisionSiblingsSheetBody::OrderRevisionSiblingsSheetBody(QList<Order> eligible, QWidget *parent)
    : QWidget(parent)
    , eligible_(std::move(eligible))
{
    setObjectName(QStringLiteral("orderRevisionSiblingsBody"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(mutedText(QStringLiteral("order_revision_siblings_message"), QStringLiteral("orderRevisionSiblingsMessage")));
    // The rows get a host and layout of their own, so rebuildRows() can empty that layout without
    // touching the message above or the hint below.
    auto *rows = new QWidget;
    rows_ = new QVBoxLayout(rows);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    column->addWidget(rows);
    column->addWidget(mutedText(QStringLiteral("order_revision_siblings_production_reset_hint"),
                                QStringLiteral("orderRevisionSiblingsResetHint")));
    // Has to come after rows_ is assigned, since rebuildRows() uses it without a null check.
    rebuildRows();
}

QString OrderRevisionSiblingsSheetBody::rowText(const Order &order, const QString &languageCode)
{
    return order.sourceOfferNumber + QStringLiteral(" · ") + OrderWorkOrderDisplay::localizedLabel(order)
        + QStringLiteral(" · ") + core::LocaleNumberHelper::format(languageCode, order.volume) + QStringLiteral(" m³");
}

// Walks eligible_ rather than chosen_ because a QSet has no dependable order: with A, B and C
// eligible, ticking C and then A still gives A, C.
QList<Order> OrderRevisionSiblingsSheetBody::chosenOrders() const
{
    QList<Order> chosen;
    for (const Order &order : eligible_) {
        if (chosen_.contains(order.id))
            chosen.append(order);
    }
    return chosen;
}

void OrderRevisionSiblingsSheetBody::toggle(const QString &orderId)
{
    // remove() returns true when the id was in the set, so this one call both tests for the tick
    // and clears it.
    if (!chosen_.remove(orderId))
        chosen_.insert(orderId);
    // The tapped row is still handling its click: replace the rows once it has returned.
    QTimer::singleShot(0, this, [this] { rebuildRows(); });
}

void OrderRevisionSiblingsSheetBody::rebuildRows()
{
    // takeAt() gives up the layout item but does not delete its widget, so both are disposed of
    // here. It returns null once the layout is empty, which also covers the first call from the
    // constructor.
    while (QLayoutItem *item = rows_->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const QString language = AppSettings::instance().locale();
    for (qsizetype i = 0; i < eligible_.size(); ++i) {
        const Order &order = eligible_.at(i);
        // Dividers go between rows: three orders get two, while one order or an empty list gets
        // none.
        if (i > 0)
            rows_->addWidget(new AppListDivider);
        AppSelectableListRow::Options options;
        options.title = rowText(order, language);
        options.selected = chosen_.contains(order.id);
        options.innerInsets = QMargins(0, 10, 0, 10);
        options.minHeight = kRowHeight;
        // The id is copied into the callback because the callback outlives this loop's reference
        // to the order.
        options.onTap = [this, id = order.id] { toggle(id); };
        auto *row = new AppSelectableListRow(options);
        row->setObjectName(QStringLiteral("orderRevisionSiblingRow_") + order.id);
        row->setProperty("selected", options.selected);
        rows_->addWidget(row);
    }
}

QCoro::Task<std::optional<OrderRevisionSiblingsSelection>> showOrderRevisionSiblingsSheet(QWidget *context,
                                                                                         QList<Order> eligible)
{
    // The builder captures its own copy of the list; the coroutine's parameter stays available for
    // matching the ids after the sheet has closed.
    QFuture<QVariant> closed = AppFormSheet::show(
        context,
        [eligible](QWidget *) -> QWidget * {
            auto *body = new OrderRevisionSiblingsSheetBody(eligible);
            auto *proceed = new AppPrimaryButton({}, LabelTranslation::translate(QStringLiteral("order_revision_siblings_continue")));
            proceed->setObjectName(QStringLiteral("orderRevisionSiblingsContinue"));
            proceed->setExpanded(true);
            auto *cancel = new AppSecondaryButton({}, LabelTranslation::translate(QStringLiteral("cancel")), std::nullopt,
                                                  false, true, 44);
            cancel->setObjectName(QStringLiteral("orderRevisionSiblingsCancel"));
            auto *frame = new AppFormSheetFrame(LabelTranslation::translate(QStringLiteral("order_revision_siblings_title")),
                                                body, {proceed, cancel});
            frame->setObjectName(QStringLiteral("orderRevisionSiblingsSheet"));
            // The ids are read when the button is pressed, so they reflect the latest ticks. With
            // nothing ticked this still sends a QStringList, only an empty one.
            proceed->setOnPressed([frame, body] {
                QStringList ids;
                for (const Order &order : body->chosenOrders())
                    ids << order.id;
                AppNavigator::popRouteOf(frame, ids);
            });
            cancel->setOnPressed([frame] { AppNavigator::popRouteOf(frame); });
            return frame;
        },
        kMaxSheetHeightRatio);
    const QVariant result = co_await closed;
    // The type is checked before converting because toStringList() turns an invalid QVariant into
    // an empty list, which would make a cancel look like a continue with nothing ticked.
    if (result.metaType() != QMetaType::fromType<QStringList>())
        co_return std::nullopt;
    const QStringList ids = result.toStringList();
    OrderRevisionSiblingsSelection selection;
    for (const Order &order : eligible) {
        if (ids.contains(order.id))
            selection.orders.append(order);
    }
    co_return selection;
}

} // namespace features::orders
