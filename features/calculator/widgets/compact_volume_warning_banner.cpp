/*
 * Draws an amber box with an icon and holds the message in a child label. The label lays out and
 * wraps the text, while paintEvent() draws the frame, fill and icon behind it, in the space the
 * layout margins leave free.
 */
#include "features/calculator/widgets/compact_volume_warning_banner.h"

#include "core/localization/label_translation.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace features::calculator {

namespace {
constexpr char32_t kWarningGlyph = 58695;
constexpr int kIconSize = 16;
constexpr int kInset = 16;
} // namespace

CompactVolumeWarningBanner::CompactVolumeWarningBanner(QWidget *parent)
    : QWidget(parent)
    , text_(new QLabel(this))
{
    text_->setObjectName(QStringLiteral("priceWarningText"));
    text_->setWordWrap(true);
    text_->setFont(VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(500).font());
    auto *row = new QHBoxLayout(this);
    // The left margin is 16 + 16 + 8 = 40 px: inset, icon and gap. The icon is painted, not laid
    // out, so this margin is what keeps the text off it.
    row->setContentsMargins(kInset + kIconSize + 8, kInset, kInset, kInset);
    row->addWidget(text_, 1);
    VyrelThemeScope::followTheme(this, [this] {
        // The label draws its own text, so its ink goes in through the palette; update() covers
        // what paintEvent() draws.
        QPalette palette = text_->palette();
        palette.setColor(QPalette::WindowText, AppUiColorConstants::priceWarningInk(VyrelThemeScope::isDark()));
        text_->setPalette(palette);
        update();
    });
}

void CompactVolumeWarningBanner::setMessages(const QStringList &messages)
{
    // Messages stand on lines of their own, and the closing sentence follows the last one after a
    // space. It is translated at each call, not when the language changes.
    text_->setText(messages.join(QLatin1Char('\n')) + QLatin1Char(' ')
                   + LabelTranslation::translate(QStringLiteral("price_calculation_error")));
    setAccessibleName(text_->text());
}

QString CompactVolumeWarningBanner::text() const
{
    return text_->text();
}

void CompactVolumeWarningBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppUiColorConstants::priceWarningBorder(VyrelThemeScope::isDark()), 1));
    p.setBrush(AppUiColorConstants::priceWarningFill(VyrelThemeScope::isDark()));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    AppDuziva::paint(p, QRectF(kInset, kInset, kIconSize, kIconSize), AppIconData::duziva(kWarningGlyph),
                     kIconSize, AppUiColorConstants::priceWarningInk(VyrelThemeScope::isDark()));
}

} // namespace features::calculator
