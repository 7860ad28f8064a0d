/*
 * Shows a closed day as a tinted, rounded box with a line of text that wraps, and reports a click
 * or the Enter key through onTap. The text is chosen in the constructor and then shared by the
 * accessible name, heightForWidth and paintEvent. Measuring and painting use the same font and
 * padding, which keeps the wrapped text inside the box.
 */
#include "features/assembly_plan/widgets/assembly_vyrel_closed_day_summary.h"

#include "core/localization/label_translation.h"
#include "features/assembly_plan/widgets/assembly_plan_day_status.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace features::assembly_plan {

namespace {

constexpr int kSummaryPadding = 10;

QFont summaryFont()
{
    return VyrelThemeScope::current().typography.p().withWeight(600).font();
}

} // namespace

AssemblyVyrelClosedDaySummary::AssemblyVyrelClosedDaySummary(const AssemblyReservation &dayBlock,
                                                             std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , dayBlock_(dayBlock)
    , onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("assemblyPlanClosedDaySummary"));
    // A note that is missing or only whitespace falls back to the translated title, so the box is
    // not left blank by it.
    const QString note = dayBlock.note.value_or(QString()).trimmed();
    text_ = note.isEmpty() ? LabelTranslation::translate(QStringLiteral("assembly_plan_day_block_title")) : note;
    // Strong focus lets the box be reached by Tab as well as by click, which keyPressEvent relies
    // on.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(text_);
}

int AssemblyVyrelClosedDaySummary::heightForWidth(int width) const
{
    // Wraps the text inside the padding, in a rectangle tall enough not to limit it: a width of
    // 320 leaves 300 for text. Below 60 the text width stays at 40, so a tiny or zero width
    // doesn't ask for an absurdly tall box.
    const QRect bounds = QFontMetrics(summaryFont()).boundingRect(QRect(0, 0, qMax(40, width - 2 * kSummaryPadding), 10000),
                                                                  Qt::TextWordWrap, text_);
    return bounds.height() + 2 * kSummaryPadding;
}

QSize AssemblyVyrelClosedDaySummary::sizeHint() const
{
    return QSize(320, heightForWidth(320));
}

void AssemblyVyrelClosedDaySummary::paintEvent(QPaintEvent *)
{
    const QColor destructive = VyrelThemeScope::current().colors.destructive;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AssemblyPlanStatusColors::withAlpha(destructive, 0.1));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    p.setFont(summaryFont());
    p.setPen(destructive);
    // The same padding as in heightForWidth; change both together or the text wraps differently
    // from what was measured.
    p.drawText(rect().adjusted(kSummaryPadding, kSummaryPadding, -kSummaryPadding, -kSummaryPadding),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text_);
}

void AssemblyVyrelClosedDaySummary::mouseReleaseEvent(QMouseEvent *event)
{
    // Sliding off the box before letting go cancels the click. The callback is copied first, so it
    // survives if the tap deletes this widget.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        if (const std::function<void()> tap = onTap_)
            tap();
}

void AssemblyVyrelClosedDaySummary::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (const std::function<void()> tap = onTap_)
            tap();
        // Enter stops here even without a callback; other keys get QWidget's default handling.
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace features::assembly_plan
