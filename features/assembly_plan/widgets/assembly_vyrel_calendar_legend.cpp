/*
 * Paints a wrapping row of colour swatches with their names. labels, legendSwatches and
 * layoutEntries are matched by index, so the three must keep the same order and length. The height
 * reported to the parent layout and the painting both come from layoutEntries, so rows break at
 * the same places in each. Colours, font and texts are fetched anew at every paint, while the
 * accessible name is set once in the constructor.
 */
#include "features/assembly_plan/widgets/assembly_vyrel_calendar_legend.h"

#include "core/localization/label_translation.h"
#include "features/assembly_plan/widgets/assembly_plan_day_status.h"
#include "ui/theme/app_assembly_plan_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace features::assembly_plan {

namespace {

constexpr qreal kLegendSwatch = 12;
constexpr qreal kLegendSwatchGap = 6;
constexpr qreal kLegendEntryGap = 16;
constexpr qreal kLegendRowGap = 6;
constexpr qreal kLegendVerticalPadding = 8;

struct LegendSwatch {
    QColor fill;
    QColor outline;
};

// In the order of labels(): available, weekend, scheduled, closed. An entry added to one list
// needs its partner in the other, since paintEvent indexes both.
QList<LegendSwatch> legendSwatches()
{
    const ui::VyrelColorScheme &c = VyrelThemeScope::current().colors;
    const bool darkTheme = VyrelThemeScope::isDark();
    return {
        {c.muted, c.border},
        {ui::AppAssemblyPlanColors::vyrelWeekendBackground(darkTheme), ui::AppAssemblyPlanColors::vyrelWeekendBorder(darkTheme)},
        {AssemblyPlanStatusColors::withAlpha(c.primary, 0.28), c.primary},
        {AssemblyPlanStatusColors::withAlpha(c.destructive, 0.22), c.destructive},
    };
}

// Used for measuring and for painting alike; a different font in either would make the names miss
// their rectangles.
QFont legendFont()
{
    return VyrelThemeScope::current().typography.muted().font();
}

} // namespace

AssemblyVyrelCalendarLegend::AssemblyVyrelCalendarLegend(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("assemblyPlanCalendarLegend"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The legend has nothing to click, so mouse events go to what lies behind it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(labels().join(QStringLiteral(", ")));
}

QStringList AssemblyVyrelCalendarLegend::labels()
{
    return {LabelTranslation::translate(QStringLiteral("assembly_plan_week_overview_available")),
            LabelTranslation::translate(QStringLiteral("assembly_plan_week_overview_weekend")),
            LabelTranslation::translate(QStringLiteral("assembly_plan_week_overview_scheduled")),
            LabelTranslation::translate(QStringLiteral("assembly_plan_week_overview_closed"))};
}

QList<QRectF> AssemblyVyrelCalendarLegend::layoutEntries(qreal width, qreal *height) const
{
    const QFontMetricsF metrics(legendFont());
    // A row is never lower than the swatch, even with a very small font.
    const qreal line = qMax(kLegendSwatch, metrics.height());
    QList<QRectF> entries;
    qreal x = 0;
    qreal y = kLegendVerticalPadding;
    for (const QString &label : labels()) {
        const qreal entryWidth = kLegendSwatch + kLegendSwatchGap + metrics.horizontalAdvance(label);
        // The check for x > 0 keeps an entry wider than the whole widget from leaving an empty row
        // before it; it gets a row of its own and runs past the edge.
        if (x > 0 && x + entryWidth > width) {
            x = 0;
            y += line + kLegendRowGap;
        }
        entries << QRectF(x, y, entryWidth, line);
        x += entryWidth + kLegendEntryGap;
    }
    if (height)
        *height = y + line + kLegendVerticalPadding;
    return entries;
}

int AssemblyVyrelCalendarLegend::heightForWidth(int width) const
{
    qreal height = 0;
    layoutEntries(width, &height);
    // Rounded up, so a fractional font height doesn't cut off the last row.
    return qCeil(height);
}

QSize AssemblyVyrelCalendarLegend::sizeHint() const
{
    // The 320 is just a width to measure at; the real height follows from heightForWidth.
    return QSize(320, heightForWidth(320));
}

void AssemblyVyrelCalendarLegend::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(legendFont());
    const QStringList names = labels();
    const QList<LegendSwatch> colours = legendSwatches();
    const QList<QRectF> entries = layoutEntries(width(), nullptr);
    for (int i = 0; i < entries.size(); ++i) {
        const QRectF &entry = entries.at(i);
        // Inset by half a pixel and one pixel smaller, so the outline, centred on the edge, fills
        // exactly the 12 pixel swatch: from 0.5 to 11.5, plus half a pixel of pen on each side.
        const QRectF square(entry.left() + 0.5, entry.center().y() - kLegendSwatch / 2 + 0.5, kLegendSwatch - 1, kLegendSwatch - 1);
        p.setPen(QPen(colours.at(i).outline, 1));
        p.setBrush(colours.at(i).fill);
        p.drawRoundedRect(square, 3, 3);
        p.setPen(VyrelThemeScope::current().colors.mutedForeground);
        p.drawText(QRectF(entry.left() + kLegendSwatch + kLegendSwatchGap, entry.top(), entry.width() - kLegendSwatch - kLegendSwatchGap,
                          entry.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, names.at(i));
    }
}

} // namespace features::assembly_plan
