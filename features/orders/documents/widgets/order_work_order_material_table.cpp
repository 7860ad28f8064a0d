/*
 * Draws the work order's material list as a stack of bands: a tinted header, one band per row with
 * hairlines between, and a tinted footer, set in a card under an optional caption. The list
 * constructor builds it all once from the given rows. Bands divide their width among text cells by
 * stretch shares, and a cell in a row or the footer fits its text to that width by shrinking the
 * font when it paints. Column alignment rests on header and rows using the same shares, padding
 * and gap.
 */
#include "features/orders/documents/widgets/order_work_order_material_table.h"
#include "features/features_namespace.h"

#include "common/dashboard/dashboard_list_card.h"
#include "core/localization/label_translation.h"
#include "features/orders/documents/widgets/order_document_views.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace features::orders {

namespace {

// Smallest size a shrunken font may reach, in the font's own unit, pixels or points.
constexpr qreal kMaterialMinimumSize = 6.0;
constexpr int kMaterialCellPaddingH = 12;
constexpr int kMaterialCellPaddingV = 9;

VyrelTextStyle cellStyle()
{
    return VyrelThemeScope::current().typography.step(4).withSize(13).withWeight(400);
}

VyrelTextStyle headerStyle()
{
    return VyrelThemeScope::current().typography.step(4).withSize(11).withWeight(500);
}

// A full-width rule between the rows of the table.
class MaterialHairline : public QWidget {
public:
    MaterialHairline()
    {
        setObjectName(QStringLiteral("materialHairline"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppUiColorConstants::groupedListDivider(VyrelThemeScope::isDark()));
    }
};

// A band of the table: the header (tinted), a row (every second one shaded) or the footer.
class MaterialBand : public QWidget {
public:
    // The card's corner radius: the first and last bands follow its rounded corners.
    static constexpr qreal kCardRadius = 18;
    enum class Edge { none, top, bottom };

    // The edge matters only for a shaded band, since an unshaded one paints nothing.
    explicit MaterialBand(bool shaded, Edge edge = Edge::none)
        : shaded_(shaded)
        , edge_(edge)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kMaterialCellPaddingH, kMaterialCellPaddingV, kMaterialCellPaddingH, kMaterialCellPaddingV);
        row->setSpacing(OrderWorkOrderMaterialList::kColumnGap);
    }

    // The cast relies on the constructor having set a QHBoxLayout; a different layout there would
    // break it. The share is a stretch factor, so 1 and 1 split the band in halves.
    void addCell(QWidget *cell, int share) { static_cast<QHBoxLayout *>(layout())->addWidget(cell, share); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!shaded_)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The tint is translucent, so the card's own colour shows through it.
        QColor tint = VyrelThemeScope::current().colors.muted;
        tint.setAlphaF(VyrelThemeScope::isDark() ? 0.55 : 0.6);
        const QRectF area = rect();
        if (edge_ == Edge::none) {
            p.fillRect(area, tint);
            return;
        }
        // Rounded on the card's edge, square towards the table.
        QPainterPath path;
        path.addRoundedRect(area, kCardRadius, kCardRadius);
        // The half facing the table is squared off. In a header 40 high the square covers y 20 to
        // 40 and hides the lower arcs, while the upper ones stay round. Qt caps the radius at half
        // the height, so in a lower band the arcs still end within their half.
        const QRectF square = edge_ == Edge::top ? area.adjusted(0, area.height() / 2, 0, 0)
                                                 : area.adjusted(0, 0, 0, -area.height() / 2);
        QPainterPath squared;
        squared.addRect(square);
        // The two shapes are merged and filled once; filling them one after the other would lay
        // the translucent tint twice where they overlap and leave a darker half.
        p.fillPath(path.united(squared), tint);
    }

private:
    bool shaded_;
    Edge edge_;
};

// The thickness header: its name over its unit.
QWidget *thicknessHeader(const VyrelTextStyle &style)
{
    // Created without a parent; the band's layout takes ownership when the cell is added.
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("materialThicknessHeader"));
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new OrderCompactTextCell(LabelTranslation::translate(QStringLiteral("bom_thickness")), style,
                                               Qt::AlignRight | Qt::AlignVCenter, false));
    column->addWidget(new OrderCompactTextCell(
        LabelTranslation::translate(QStringLiteral("order_work_order_thickness_unit")), style,
        Qt::AlignRight | Qt::AlignVCenter, false));
    return cell;
}

} // namespace

OrderCompactTextCell::OrderCompactTextCell(const QString &text, const VyrelTextStyle &style, Qt::Alignment alignment,
                                           bool scaleDown, QWidget *parent)
    : QWidget(parent)
    , text_(text)
    , style_(style)
    , alignment_(alignment)
    , scaleDown_(scaleDown)
{
    setObjectName(scaleDown ? QStringLiteral("materialCell") : QStringLiteral("materialHeaderCell"));
    // Ignoring the hinted width lets the shares alone set the column widths, so a long text in one
    // row can't push its columns out of line with the others. The height stays at the hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// Works from the current width and keeps no result, so a resized cell gets a fresh size on its
// next paint. A text that fits keeps the style's font.
QFont OrderCompactTextCell::drawnFont() const
{
    QFont font = style_.font();
    if (!scaleDown_ || text_.isEmpty())
        return font;
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text_);
    // The second test also keeps a zero advance out of the division below.
    if (natural <= width() || natural <= 0)
        return font;
    // The theme gives sizes in pixels; a font given in points shrinks the same way.
    const bool inPixels = font.pixelSize() > 0;
    const auto sizeOf = [inPixels](const QFont &f) { return inPixels ? qreal(f.pixelSize()) : f.pointSizeF(); };
    const auto resize = [inPixels](QFont &f, qreal size) {
        // Pixel sizes are whole numbers, so the size is rounded down to stay within the width; Qt
        // rejects a pixel size below 1.
        if (inPixels)
            f.setPixelSize(std::max(1, int(std::floor(size))));
        else
            f.setPointSizeF(size);
    };
    // Scales in proportion to the width: at 13 pixels, a text 200 wide in a cell of 120 gives 7.8,
    // set as 7. In a cell of 80 it gives 5.2, which is raised to the minimum of 6.
    resize(font, std::max(kMaterialMinimumSize, sizeOf(font) * width() / natural));
    // Rounding of the metrics may leave it a hair too wide.
    while (sizeOf(font) > kMaterialMinimumSize && QFontMetricsF(font).horizontalAdvance(text_) > width())
        resize(font, std::max(kMaterialMinimumSize, sizeOf(font) - (inPixels ? 1.0 : 0.25)));
    return font;
}

qreal OrderCompactTextCell::drawnSize() const
{
    const QFont font = drawnFont();
    return font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF();
}

QSize OrderCompactTextCell::sizeHint() const
{
    // Measured with the unshrunk font, so a row keeps its height however far its text shrinks.
    // Rounding up keeps a fraction of a pixel from being cut off.
    const QFontMetricsF metrics(style_.font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(text_))), int(std::ceil(metrics.height())));
}

QSize OrderCompactTextCell::minimumSizeHint() const
{
    // Zero width lets the table get narrower than its texts; the height still holds one full line.
    return QSize(0, sizeHint().height());
}

void OrderCompactTextCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(drawnFont());
    p.setPen(style_.color.isValid() ? style_.color : VyrelThemeScope::current().colors.foreground);
    // Header texts don't shrink and other texts stop at the minimum size, so either may still be
    // wider than the cell; the excess is cut at its edge.
    p.setClipRect(rect());
    p.drawText(rect(), int(alignment_) | Qt::TextSingleLine, text_);
}

OrderWorkOrderMaterialList::OrderWorkOrderMaterialList(const QList<OrderWorkOrderMaterialRow> &rows,
                                                       const QString &footerLabel, const QString &footerValue,
                                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("orderWorkOrderMaterialList"));
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    const VyrelTextStyle header = headerStyle().withColor(theme.colors.mutedForeground);
    const VyrelTextStyle cell = cellStyle().withColor(theme.colors.foreground);

    auto *table = new QWidget;
    auto *stack = new QVBoxLayout(table);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *headerBand = new MaterialBand(true, MaterialBand::Edge::top);
    headerBand->setObjectName(QStringLiteral("materialHeader"));
    const auto headerCell = [&](const char *key, Qt::Alignment alignment) {
        return new OrderCompactTextCell(LabelTranslation::translate(QString::fromLatin1(key)), header,
                                        alignment | Qt::AlignVCenter, false);
    };
    // The header takes its shares by the same index as the rows below; a column added or moved has
    // to change in both places.
    headerBand->addCell(headerCell("bom_material", Qt::AlignLeft), kShares[0]);
    headerBand->addCell(thicknessHeader(header), kShares[1]);
    headerBand->addCell(headerCell("bom_quantity", Qt::AlignRight), kShares[2]);
    headerBand->addCell(headerCell("bom_unit", Qt::AlignLeft), kShares[3]);
    stack->addWidget(headerBand);
    stack->addWidget(new MaterialHairline);

    for (qsizetype i = 0; i < rows.size(); ++i) {
        const OrderWorkOrderMaterialRow &row = rows.at(i);
        // Shading starts with the second row: index 0 is plain, 1 shaded, 2 plain. The first row
        // thus stands apart from the tinted header.
        auto *band = new MaterialBand(i % 2 == 1);
        band->setObjectName(QStringLiteral("materialRow"));
        band->addCell(new OrderCompactTextCell(row.label, cell, Qt::AlignLeft | Qt::AlignVCenter, true), kShares[0]);
        band->addCell(new OrderCompactTextCell(row.thickness, cell, Qt::AlignRight | Qt::AlignVCenter, true), kShares[1]);
        band->addCell(new OrderCompactTextCell(row.quantity, cell, Qt::AlignRight | Qt::AlignVCenter, true), kShares[2]);
        band->addCell(new OrderCompactTextCell(row.unit, cell, Qt::AlignLeft | Qt::AlignVCenter, true), kShares[3]);
        stack->addWidget(band);
        stack->addWidget(new MaterialHairline);
    }
    // Each row brings the rule beneath it, and the last one sets off the footer. Without rows this
    // rule takes that place, below the header's own.
    if (rows.isEmpty())
        stack->addWidget(new MaterialHairline);

    auto *footer = new MaterialBand(true, MaterialBand::Edge::bottom);
    footer->setObjectName(QStringLiteral("materialFooter"));
    const VyrelTextStyle footerStyle = cellStyle().withWeight(600).withColor(theme.colors.foreground);
    auto *footerLabelCell = new OrderCompactTextCell(footerLabel, footerStyle, Qt::AlignLeft | Qt::AlignVCenter, true);
    footerLabelCell->setObjectName(QStringLiteral("materialFooterLabel"));
    auto *footerValueCell = new OrderCompactTextCell(footerValue, footerStyle, Qt::AlignRight | Qt::AlignVCenter, true);
    footerValueCell->setObjectName(QStringLiteral("materialFooterValue"));
    // The footer has two equal halves of its own and doesn't follow the column shares.
    footer->addCell(footerLabelCell, 1);
    footer->addCell(footerValueCell, 1);
    stack->addWidget(footer);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Without an installed caption factory the card simply moves to the top of the column.
    if (const auto &title = OrderDocumentViews::current().sectionTitle)
        column->addWidget(title(QStringLiteral("order_workshop_pdf_section_bom")));
    column->addWidget(new DashboardListCard(table, {}, QMargins(), std::nullopt, false));
}

} // namespace features::orders
