/*
 * Draws a rounded alert box and its icon by hand, while a child label carries the wrapped text.
 * The layout's left margin keeps the icon's place free, so the constructor and paintEvent must
 * share the same inset and icon size.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_warning_banner.h"

#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace features::settings {

namespace {
constexpr char32_t kWarningGlyph = 0xE524;
constexpr int kInset = 12;
constexpr int kIconSize = 16;
constexpr qreal kRadius = 12;
} // namespace

SettingsWarningBanner::SettingsWarningBanner(const QString &textKey, QWidget *parent)
    : QWidget(parent)
    , text_(new QLabel(this))
{
    text_->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    // The left margin is 12 + 16 + 8 = 36: the inset, the icon and a gap of 8 before the text.
    row->setContentsMargins(kInset + kIconSize + 8, kInset, kInset, kInset);
    row->addWidget(text_, 1);
    VyrelThemeScope::followTheme(this, [this] {
        text_->setFont(VyrelThemeScope::current().typography.step(4).withSize(11).withWeight(600).font());
        QPalette palette = text_->palette();
        palette.setColor(QPalette::WindowText, AppUiColorConstants::adjustmentAlertInk());
        text_->setPalette(palette);
        // The border and fill are chosen in paintEvent by dark mode, so the banner is repainted
        // along with the restyled label.
        update();
    });
    VyrelThemeScope::translateLabel(text_, textKey);
}

QString SettingsWarningBanner::text() const
{
    return text_->text();
}

void SettingsWarningBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppUiColorConstants::adjustmentAlertBorder(VyrelThemeScope::isDark()), 1));
    p.setBrush(AppUiColorConstants::adjustmentAlertFill(VyrelThemeScope::isDark()));
    // The half-pixel inset keeps the 1-pixel border inside the widget: at a width of 100 the
    // outline runs from 0.5 to 99.5 and its stroke covers 0 to 100.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    AppDuziva::paint(p, QRectF(kInset, kInset, kIconSize, kIconSize), AppIconData::duziva(kWarningGlyph), kIconSize,
                     AppUiColorConstants::adjustmentAlertInk());
}

} // namespace features::settings
