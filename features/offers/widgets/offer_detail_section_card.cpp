/*
 * Builds a caption and a card of rows once, in the constructor. The labels of all rows are
 * measured first, because each row fixes its label column to the shared width when it is created.
 * Rows and dividers are then stacked without spacing and handed to the card as one widget.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/offer_detail_section_card.h"

#include "common/dashboard/dashboard_list_card.h"
#include "features/offers/widgets/offer_detail_info_row_widget.h"
#include "features/offers/widgets/offer_detail_row_divider.h"
#include "features/offers/widgets/offer_detail_section_title.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace features::offers {

namespace {

constexpr int kLabelColumnExtra = 8;

} // namespace

int OfferDetailSectionCard::resolveLabelWidth(const QWidget *, const QStringList &labels)
{
    // The label style of the rows; Qt has no separate text scale, so the font is the measure.
    const QFontMetricsF metrics(VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(400).font());
    qreal widest = 0;
    for (const QString &label : labels) {
        if (!label.isEmpty())
            widest = std::max(widest, metrics.horizontalAdvance(label));
    }
    // Rounding up keeps the widest label from losing a fraction of a pixel and being elided: 71.2
    // becomes 72, plus 8 gives 80. With no labels, or only empty ones, the result is 8.
    return int(std::ceil(widest)) + kLabelColumnExtra;
}

OfferDetailSectionCard::OfferDetailSectionCard(const QString &titleKey,
                                               const QList<OfferDetailInfoRow> &rows, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("offerDetailSectionCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Leaves before anything is measured or built, so rowWidgets() stays empty and the divider
    // count and label width stay 0.
    if (rows.isEmpty()) {
        setFixedHeight(0);
        hide();
        return;
    }
    QStringList labels;
    for (const OfferDetailInfoRow &row : rows)
        labels << row.label;
    labelWidth_ = resolveLabelWidth(this, labels);

    auto *stack = new QWidget;
    auto *stackLayout = new QVBoxLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        // Dividers go only between rows: three rows get two, a single row none.
        if (i > 0) {
            stackLayout->addWidget(new OfferDetailRowDivider(QStringLiteral("offerDetailRowDivider")));
            ++dividers_;
        }
        auto *rowWidget = new OfferDetailInfoRowWidget(rows.at(i), labelWidth_, i == 0, i == rows.size() - 1);
        rowWidgets_.append(rowWidget);
        stackLayout->addWidget(rowWidget);
    }
    auto *title = new OfferDetailSectionTitle(titleKey);
    title->setContentsMargins(4, 0, 4, 0);
    column->addWidget(title);
    column->addWidget(new DashboardListCard(stack, {}, QMargins(), std::nullopt, false));
}

} // namespace features::offers
