/*
 * Puts a brand row above a column of navigation rows and paints glass with an edge line behind
 * them. The brand belongs to this class, while the rows come from the shared surface, so placement
 * handles both and translation has a separate call for the brand. The constructor finishes the
 * brand before it asks for the items, because their placement also positions the brand row.
 */
#include "features/features_namespace.h"
#include "features/shell/widgets/dashboard_sidebar.h"

#include "core/localization/label_translation.h"
#include "ui/glass/app_glass_chrome.h"
#include "ui/theme/app_brand_icon.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace features::shell {

namespace {

constexpr int kHeaderTop = 24;
constexpr int kSide = 16;
constexpr int kBrandRowInset = 12;
constexpr int kBrandBelow = 24;
constexpr int kItemGap = 4;
constexpr int kBrandHeight = 28;

} // namespace

// brand_ is declared before name_ and so is initialised first, which the label needs because it
// takes brand_ as its parent.
DashboardSidebar::DashboardSidebar(const QList<AppShellNavEntry> &entries, int selectedIndex,
                                   OnSelected onSelected, QWidget *parent)
    : DashboardNavSurface(DashboardNavItem::Style::sidebar, entries, selectedIndex,
                          std::move(onSelected), parent)
    , brand_(new QWidget(this))
    , name_(new QLabel(brand_))
{
    setFixedWidth(sidebarWidth);
    setObjectName(QStringLiteral("dashboardSidebar"));
    auto *row = new QHBoxLayout(brand_);
    row->setContentsMargins(kBrandRowInset, 0, kBrandRowInset, 0);
    row->setSpacing(12);
    row->addWidget(new AppBrandIcon(22, brand_), 0, Qt::AlignVCenter);
    QFont f = AppFonts::atPixels(18, QFont::Bold);
    name_->setFont(f);
    name_->setObjectName(QStringLiteral("sidebarProductName"));
    row->addWidget(name_, 1, Qt::AlignVCenter);
    retranslateBrand();
    VyrelThemeScope::colorLabel(name_, &VyrelColorScheme::foreground);
    setEntries(entries, selectedIndex);
    // With an empty list setEntries finds nothing to rebuild and does not call placeItems, so the
    // brand row has to be placed here.
    if (items().isEmpty())
        placeItems();
}

void DashboardSidebar::retranslateBrand()
{
    name_->setText(LabelTranslation::translate(QStringLiteral("app_name")));
}

void DashboardSidebar::placeItems()
{
    // The sidebar's 240 less 16 on each side leaves 208 for the brand and for each row.
    brand_->setGeometry(kSide, kHeaderTop, width() - 2 * kSide, kBrandHeight);
    // The first row starts at 24 + 28 + 24 = 76. Rows are 44 high with a gap of 4, so the next
    // ones start at 124 and 172.
    int y = kHeaderTop + kBrandHeight + kBrandBelow;
    for (DashboardNavItem *item : items()) {
        const int h = item->sizeHint().height();
        item->setGeometry(kSide, y, width() - 2 * kSide, h);
        y += h + kItemGap;
    }
}

void DashboardSidebar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeItems();
}

void DashboardSidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    AppGlassChrome::paintGlass(p, rect(), AppGlassEdge::leading);
    // Painted over the glass as a one-pixel strip at the right, where the content begins.
    p.fillRect(QRectF(width() - 1, 0, 1, height()),
               AppUiColorConstants::navEdgeLine(VyrelThemeScope::isDark()));
}

} // namespace features::shell
