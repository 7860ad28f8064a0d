/*
 * Paints a rounded chip around a translated word and sizes itself to that word. A language change
 * replaces the text and asks for a new layout, while a theme change only repaints, since the
 * colours are read during painting.
 */
#include "features/calculator/widgets/compact_volume_official_badge.h"

#include "core/localization/label_translation.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>

namespace features::calculator {

namespace {
constexpr int kHorizontalPadding = 8;
constexpr int kVerticalPadding = 3;
constexpr qreal kRadius = 10;
} // namespace

CompactVolumeOfficialBadge::CompactVolumeOfficialBadge(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officialBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    VyrelThemeScope::followLanguage(this, [this] {
        text_ = LabelTranslation::translate(QStringLiteral("status_official"));
        setAccessibleName(text_);
        // The width depends on the word, so the parent layout has to ask for the size hint again.
        updateGeometry();
        update();
    });
    VyrelThemeScope::followTheme(this, [this] { update(); });
}

// Used for both measuring and painting, so the chip's width fits the text as drawn.
QFont CompactVolumeOfficialBadge::labelFont() const
{
    return VyrelThemeScope::current().typography.step(4).withSize(13).withWeight(500).font();
}

QSize CompactVolumeOfficialBadge::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // A word 50 px wide gives 50 + 16 + 1 = 67 px.
    return QSize(metrics.horizontalAdvance(text_) + 2 * kHorizontalPadding + 1,
                 metrics.height() + 2 * kVerticalPadding);
}

void CompactVolumeOfficialBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppUiColorConstants::officialBadgeBorder(VyrelThemeScope::isDark()), 1));
    p.setBrush(AppUiColorConstants::officialBadgeFill(VyrelThemeScope::isDark()));
    // The half-pixel inset centres the 1 px outline on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    p.setFont(labelFont());
    p.setPen(AppUiColorConstants::officialBadgeInk(VyrelThemeScope::isDark()));
    p.drawText(rect(), Qt::AlignCenter, text_);
}

} // namespace features::calculator
