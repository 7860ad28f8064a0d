/*
 * Shows the cost table of the configured tank, or a refusal to those who may not see it. The page
 * takes items and totals from the calculator service once and hands them to BomTable, which
 * formats and paints them itself without child widgets. The table sits in a sideways scroll, that
 * in a card, and the card in the vertical scroll of the page. The table's height is the sum of
 * header, rows, footer and the lines between them, so sizeHint(), rowRect() and paintEvent() have
 * to agree on these measures.
 */
#include "features/calculator/pages/bom_and_cost_page.h"

#include "common/dashboard/dashboard_list_card.h"
#include "core/localization/label_translation.h"
#include "core/utils/currency_formatter.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/utils/configurator_navigation.h"
#include "features/calculator/utils/total_sheet_weight_display.h"
#include "ui/glass/app_view_insets.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/app_ui_layout_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <array>

namespace features::calculator {

namespace {

constexpr int kSideInset = 16;
constexpr int kMaxContentWidth = 1050;
constexpr qreal kCardRadius = 18;
// Material, thickness, quantity, weight, unit price, total.
constexpr std::array<int, 6> kColumnShares = {3, 2, 2, 2, 2, 2};
// Total label, sheet weight, total cost.
constexpr std::array<int, 3> kFooterShares = {4, 5, 4};
// Translation keys in the order of kColumnShares; paintEvent() lists the row values and alignments
// in the same order.
const std::array<const char *, 6> kColumnKeys = {"bom_material", "bom_thickness", "bom_quantity",
                                                 "bom_weight", "bom_unit_price", "bom_total"};

// Sizes are the kit's logical sizes, as everywhere else in the application.
QFont pointFont(qreal size, int weight, qreal letterSpacing = 0)
{
    QFont font = VyrelThemeScope::current().typography.step(4).withSize(size).withWeight(weight).font();
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

// Splits `width` into columns by their shares; the last one takes what rounding leaves.
template <std::size_t N>
std::array<QRect, N> columns(int left, int top, int width, int height, const std::array<int, N> &shares)
{
    int total = 0;
    for (int share : shares)
        total += share;
    std::array<QRect, N> out;
    int x = left;
    for (std::size_t i = 0; i < N; ++i) {
        // Multiplying before dividing keeps the integer share from becoming 0. A width of 668 with
        // the shares 3, 2, 2, 2, 2, 2 gives 154, four times 102, and the remaining 106 for the
        // last column.
        const int w = i + 1 == N ? left + width - x : width * shares[i] / total;
        out[i] = QRect(x, top, w, height);
        x += w;
    }
    return out;
}

// One line of text in `box`, shrunk until it fits.
void drawScaledToFit(QPainter &p, const QRect &box, QFont font, const QString &text, Qt::Alignment align)
{
    // The font must have its size set in pixels, as pixelSize() is -1 for one set in points. A 20
    // px font whose text is 200 wide goes down to 15 px in a box 150 wide. The test for natural >
    // 0 avoids a division by zero when the text is empty and the box has a negative width.
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    if (natural > box.width() && natural > 0)
        font.setPixelSize(qMax(1, int(font.pixelSize() * box.width() / natural)));
    p.setFont(font);
    p.drawText(box, align | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// The vertical scroll of the page: the card top-centre, at most 1050 px wide, clear of the
// header bar drawn over it.
class BomScrollBody : public QScrollArea {
public:
    explicit BomScrollBody(QWidget *card)
        : frame_(new QWidget)
        , column_(new QVBoxLayout(frame_))
    {
        setObjectName(QStringLiteral("bomScroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setAutoFillBackground(false);
        column_->setSpacing(0);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        card->setMaximumWidth(kMaxContentWidth);
        // Against the two stretches of 1, the 1000 gives the card nearly the whole width until it
        // reaches its maximum; what is left beyond that is shared by both sides and centres it.
        row->addWidget(card, 1000);
        row->addStretch(1);
        column_->addLayout(row);
        column_->addStretch(1);
        setWidget(frame_);
        // Has to follow setWidget(), which turns the background fill on.
        frame_->setAutoFillBackground(false);
        AppScrollNotifier::attach(this);
        relayout();
    }

protected:
    // Whichever dynamic property changes on this widget, the margins are worked out again from the
    // current insets.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange)
            relayout();
        return QScrollArea::event(event);
    }

private:
    void relayout()
    {
        column_->setContentsMargins(
            AppUiLayoutConstants::scrollPaddingWithTopInset(AppViewInsets::of(this), QMargins(8, 12, 8, 60)));
    }

    QWidget *frame_;
    QVBoxLayout *column_;
};

// The sideways scroll of a table wider than the screen, clipped to the card's round corners.
class BomSidewaysScroll : public QScrollArea {
public:
    explicit BomSidewaysScroll(BomTable *table)
    {
        setObjectName(QStringLiteral("bomSidewaysScroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        setWidget(table);
        // The range changes when the viewport becomes narrower or wider than the table needs,
        // which is when the bar comes or goes and the height has to follow. Both this and the call
        // below need the table already set, since fitHeight() reads widget().
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fitHeight(); });
        fitHeight();
    }

    // Both hints repeat the height that fitHeight() has fixed, so it must run before they mean
    // anything to a layout.
    QSize sizeHint() const override { return QSize(BomTable::kMinimumWidth, height()); }
    QSize minimumSizeHint() const override { return QSize(0, height()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // The mask also clips the viewport and the table in it, which a rounded background would
        // not do. It is cut to the present size, so every resize needs a new one.
        QPainterPath corners;
        corners.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
        setMask(QRegion(corners.toFillPolygon().toPolygon()));
    }

private:
    // The table's height, and room for the sideways scroll bar below it only while it shows, so
    // that the bar never covers the footer.
    void fitHeight()
    {
        // The maximum is the width that does not fit: a table of 700 in a viewport of 640 gives
        // 60, and 0 means that no bar is needed.
        const bool scrolls = horizontalScrollBar()->maximum() > 0;
        setFixedHeight(widget()->sizeHint().height() + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0));
    }
};

QWidget *refusal()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 96, 24, 24);
    auto *message = new QLabel;
    message->setObjectName(QStringLiteral("bomRefusal"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    message->setFont(VyrelThemeScope::current().typography.step(4).withSize(15).font());
    VyrelThemeScope::colorLabel(message, &VyrelColorScheme::mutedForeground);
    VyrelThemeScope::translateLabel(message, QStringLiteral("bom_access_denied_message"));
    column->addWidget(message, 0, Qt::AlignTop);
    column->addStretch(1);
    return body;
}

} // namespace

BomAndCostPage::BomAndCostPage(QWidget *parent)
    : QWidget(parent)
{
    auto *header = new AppNestedPageHeader(QString(), std::nullopt, {}, true, nullptr);
    VyrelThemeScope::translateLabel(header->titleLabel(), QStringLiteral("bom_title"));

    QWidget *body = nullptr;
    // Checked again here: the page must not show the costs to someone who reached it without
    // the shortcut.
    if (canOpenBomAndCost()) {
        // The rate is read once and passed to both calculations, so the rows and the total rest on
        // the same one.
        const TankConfiguratorController &c = tankConfigController();
        const BomCalculatorService service = c.calculatorService();
        const double usdRate = c.usdRate();
        table_ = new BomTable(service.getBomItems(usdRate), service.totalCostTl(usdRate),
                              service.totalSheetWeightKg());
        body = new BomScrollBody(new DashboardListCard(new BomSidewaysScroll(table_), {}, QMargins(),
                                                       std::nullopt, true));
    } else {
        // table_ stays null on this path, which is what isRefused() reports.
        body = refusal();
    }
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body, header));
}

BomTable::BomTable(QList<BomItem> items, double totalCostTl, double totalSheetWeightKg, QWidget *parent)
    : QWidget(parent)
    , items_(std::move(items))
    , totalCostTl_(totalCostTl)
    , totalSheetWeightKg_(totalSheetWeightKg)
{
    setObjectName(QStringLiteral("bomTable"));
    setMinimumWidth(kMinimumWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The number of items does not change after construction, so the height is not adjusted for it
    // later.
    setFixedHeight(sizeHint().height());
    // Colours and translated texts are fetched during each paint, so a repaint is enough to bring
    // them up to date.
    VyrelThemeScope::followTheme(this, [this] { update(); });
    VyrelThemeScope::followLanguage(this, [this] { update(); });
}

// One entry per item in the same order; paintEvent() takes the name from items_[i] and the rest
// from entry i.
QList<BomRowDisplay> BomTable::rows() const
{
    QList<BomRowDisplay> out;
    out.reserve(items_.size());
    for (const BomItem &item : items_)
        out.append(formatBomRowDisplay(item));
    return out;
}

QString BomTable::sheetWeightText() const
{
    return LabelTranslation::translate(QStringLiteral("bom_sheet_weight")) + QStringLiteral(": ")
         + TotalSheetWeightDisplay::format(LabelTranslation::currentLanguage(), totalSheetWeightKg_)
         + QStringLiteral(" kg");
}

QString BomTable::totalCostText() const
{
    return CurrencyFormatter::format(totalCostTl_) + QStringLiteral(" TL");
}

// The 8 px above and below are taken off again in paintEvent(), which starts the cells at 8 and
// makes them 16 lower than the header. The 2 px of a row and the 4 px of the footer are paired in
// the same way, so change both places together.
int BomTable::headerHeight() const
{
    return 8 + QFontMetrics(pointFont(12, 400)).height() + 8;
}

int BomTable::rowHeight() const
{
    return 2 + QFontMetrics(pointFont(13, 300)).height() + 2;
}

int BomTable::footerHeight() const
{
    return 4 + QFontMetrics(pointFont(20, 400)).height() + 4;
}

QRect BomTable::rowRect(int index) const
{
    // Header, a line, then rows each followed by a divider except the last.
    const int top = headerHeight() + 1 + index * (rowHeight() + 1);
    return QRect(0, top, width(), rowHeight());
}

// Three rows of 20 take 62 with their two dividers; qMax keeps an empty table from counting -1
// divider. The two single pixels are the lines under the header and above the footer.
QSize BomTable::sizeHint() const
{
    const int count = int(items_.size());
    const int rowsHeight = count * rowHeight() + qMax(0, count - 1);
    return QSize(kMinimumWidth, headerHeight() + 1 + rowsHeight + 1 + footerHeight());
}

QSize BomTable::minimumSizeHint() const
{
    return sizeHint();
}

void BomTable::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    const VyrelColorScheme &colors = theme.colors;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int inner = width() - 2 * kSideInset;
    const Qt::Alignment alignments[6] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight,
                                         Qt::AlignRight, Qt::AlignRight, Qt::AlignRight};

    p.fillRect(rect(), AppUiColorConstants::bomCardBackground(theme.isDark()));

    // Header.
    p.setPen(colors.mutedForeground);
    const auto headerCells = columns(kSideInset, 8, inner, headerHeight() - 16, kColumnShares);
    for (std::size_t i = 0; i < headerCells.size(); ++i)
        drawScaledToFit(p, headerCells[i].adjusted(i == 0 ? 0 : 4, 0, 0, 0), pointFont(12, 400),
                        LabelTranslation::translate(QString::fromLatin1(kColumnKeys[i])), alignments[i]);
    int y = headerHeight();
    p.fillRect(QRect(0, y, width(), 1), AppUiColorConstants::bomEdgeLine(theme.isDark()));

    // Items.
    const QList<BomRowDisplay> texts = rows();
    const QFont light = pointFont(13, 300);
    const QFont regular = pointFont(13, 400);
    for (int i = 0; i < items_.size(); ++i) {
        const QRect row = rowRect(i);
        p.fillRect(row, bomRowBackground(i));
        // The divider lies in the free pixel line above the row, so neither row's background
        // covers it.
        if (i > 0)
            p.fillRect(QRect(0, row.top() - 1, width(), 1), AppUiColorConstants::groupedListDivider(theme.isDark()));
        const auto cells = columns(kSideInset, row.top() + 2, inner, row.height() - 4, kColumnShares);
        const BomRowDisplay &t = texts[i];
        const QString values[6] = {items_[i].name, t.thickness, t.quantity, t.weight, t.unitPrice, t.total};
        p.setPen(colors.foreground);
        for (int c = 0; c < 6; ++c) {
            p.setFont(c == 5 ? regular : light);
            // The name gives up 4 px on its right and the other columns 4 px on their left, so the
            // left-aligned name and the right-aligned figure beside it stay at least 8 px apart.
            const QRect cell = cells[c].adjusted(c == 0 ? 0 : 4, 0, c == 0 ? -4 : 0, 0);
            p.drawText(cell, alignments[c] | Qt::AlignVCenter | Qt::TextSingleLine,
                       QFontMetrics(p.font()).elidedText(values[c], Qt::ElideRight, cell.width()));
        }
    }
    // QRect::bottom() is the last line inside the rectangle, so a row from 32 with a height of 20
    // ends at 51 and the edge line goes to 52. Without items it comes directly under the header's
    // line, as sizeHint() counts it.
    y = items_.isEmpty() ? headerHeight() + 1 : rowRect(int(items_.size()) - 1).bottom() + 1;
    p.fillRect(QRect(0, y, width(), 1), AppUiColorConstants::bomEdgeLine(theme.isDark()));

    // Footer.
    const auto footer = columns(kSideInset, y + 1 + 4, inner, footerHeight() - 8, kFooterShares);
    p.setPen(colors.foreground);
    p.setFont(pointFont(16, 500, 0.5));
    p.drawText(footer[0], Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               LabelTranslation::translate(QStringLiteral("bom_total_cost")));
    const QFont weightFont = pointFont(14, 500);
    p.setFont(weightFont);
    p.setPen(colors.mutedForeground);
    const QRect weightBox = footer[1].adjusted(8, 0, -8, 0);
    p.drawText(weightBox, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(weightFont).elidedText(sheetWeightText(), Qt::ElideRight, weightBox.width()));
    p.setPen(colors.foreground);
    // The cost is shrunk where the weight before it is elided, so a long amount keeps its digits
    // instead of ending in dots.
    drawScaledToFit(p, footer[2], pointFont(20, 400), totalCostText(), Qt::AlignRight);
}

} // namespace features::calculator
