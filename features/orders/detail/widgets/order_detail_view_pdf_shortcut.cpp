/*
 * Wraps a single shortcut link in a group of its own, translating the label once during
 * construction; the callback goes straight to the link and no copy is kept here.
 */
#include "features/features_namespace.h"
#include "features/orders/detail/widgets/order_detail_view_pdf_shortcut.h"

#include "common/selection/app_shortcut_group.h"
#include "common/selection/app_shortcut_link.h"
#include "core/localization/label_translation.h"
#include "features/orders/detail/pages/order_action_sheets.h"

#include <QVBoxLayout>

namespace features::orders {

OrderDetailViewPdfShortcut::OrderDetailViewPdfShortcut(bool busy, std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("orderDetailViewPdfShortcut"));
    auto *link = new AppShortcutLink(OrderDetailActionIcons::pdf(),
                                     LabelTranslation::translate(QStringLiteral("offer_detail_view_pdf")),
                                     busy ? std::function<void()>() : std::move(onPressed), busy);
    link->setObjectName(QStringLiteral("orderViewPdfLink"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppShortcutGroup({link}, true));
}

} // namespace features::orders
