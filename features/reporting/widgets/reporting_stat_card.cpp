/*
 * Draws one tile by stacking a clamped name over an elided value and painting a rounded fill
 * behind them. The text is set once in the constructor; the accessors read it back from the child
 * labels, and only the translation key is kept separately.
 */
#include "features/reporting/widgets/reporting_stat_card.h"

#include "common/widgets/app_elided_label.h"
#include "core/localization/label_translation.h"
#include "features/features_namespace.h"
#include "features/reporting/widgets/reporting_clamped_text.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_reporting_colors.h"

#include <QPainter>
#include <QVBoxLayout>

namespace features::reporting {

namespace {

constexpr qreal kRadius = 12;

} // namespace

ReportingStatCard::ReportingStatCard(const QString &labelKey, const QString &valueText, QWidget *parent)
    : QWidget(parent)
    , labelKey_(labelKey)
{
    setObjectName(QStringLiteral("reportingStatCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    // The name gets its colour through a function, while the value below gets a palette colour
    // fixed at construction.
    label_ = new ReportingClampedText(LabelTranslation::translate(labelKey), AppFonts::atPixels(10), 3,
                                      [] { return AppReportingColors::chartSecondaryText(); });
    value_ = new AppElidedLabel(valueText);
    value_->setObjectName(QStringLiteral("reportingStatValue"));
    value_->setFont(AppFonts::atPixels(14, QFont::Medium));
    QPalette palette = value_->palette();
    palette.setColor(QPalette::WindowText, AppReportingColors::chartPrimaryText());
    value_->setPalette(palette);
    column->addWidget(label_);
    // The stretch takes up spare height between name and value, so tiles of equal height line up
    // their values at the bottom even if one name wraps to three lines.
    column->addStretch(1);
    column->addWidget(value_);
}

QString ReportingStatCard::labelText() const
{
    return label_->text();
}

QString ReportingStatCard::valueText() const
{
    // Returns the full text, not the shortened form a narrow tile may display.
    return value_->fullText();
}

void ReportingStatCard::paintEvent(QPaintEvent *)
{
    // Child labels are painted after their parent, so this fill lies behind the text. The colour
    // is fetched again at each paint.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppReportingColors::statCardFill());
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

} // namespace features::reporting
