/*
 * Draws one order as a full-width button with an optional badge, a title of limited height and a
 * wrapping second line. The child widgets let mouse events through, so a press anywhere lands on
 * the row, whose click runs the given callback. Its height follows the wrapped text but stays
 * above a fixed minimum, and the background is painted only while the row is hovered, pressed or
 * focused.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/widgets/assembly_plan_order_row.h"

#include "common/widgets/vyrel_text_label.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace features::assembly_plan {

namespace {

constexpr int kMinHeight = 56;

} // namespace

AssemblyPlanOrderRow::AssemblyPlanOrderRow(QWidget *prefix, const QString &title, const QString &subtitle, int titleLines,
                                           std::function<void()> onTap, QWidget *parent)
    : AppKeyboardButton(parent)
    , title_(title)
    , subtitle_(subtitle)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title + QStringLiteral(", ") + subtitle);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    if (prefix) {
        prefix->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(prefix, 0, Qt::AlignTop);
    }
    auto *texts = new QWidget;
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel *heading = makeVyrelLabel(title, theme.typography.step(4).withSize(15).withWeight(600));
    heading->setObjectName(QStringLiteral("assemblyPlanOrderRowTitle"));
    heading->setWordWrap(true);
    const QFontMetrics metrics(heading->font());
    // Caps the title at whole lines: with a line spacing of 18 and two lines the limit is 36
    // pixels, and a third line is cut off. Zero or a negative count is treated as one line.
    heading->setMaximumHeight(metrics.lineSpacing() * qMax(1, titleLines));
    VyrelThemeScope::colorLabel(heading, &VyrelColorScheme::foreground);
    column->addWidget(heading);
    QLabel *line = makeVyrelLabel(subtitle, theme.typography.step(4).withSize(13).withWeight(400));
    line->setObjectName(QStringLiteral("assemblyPlanOrderRowSubtitle"));
    line->setWordWrap(true);
    VyrelThemeScope::colorLabel(line, &VyrelColorScheme::mutedForeground);
    column->addWidget(line);
    row->addWidget(texts, 1, Qt::AlignVCenter);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        // Calling an empty std::function throws, so a row without a callback simply ignores the
        // click.
        if (onTap)
            onTap();
    });
}

QSize AssemblyPlanOrderRow::sizeHint() const
{
    const QSize content = layout() ? layout()->sizeHint() : QSize();
    // Content of 40 pixels gives 56, content of 72 stays 72. minimumSizeHint returns the same
    // size.
    return QSize(content.width(), qMax(kMinHeight, content.height()));
}

int AssemblyPlanOrderRow::heightForWidth(int width) const
{
    // The labels wrap, so a narrower row needs more height; the plain hint serves when the layout
    // has no such dependency.
    const int content = layout() && layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : sizeHint().height();
    return qMax(kMinHeight, content);
}

void AssemblyPlanOrderRow::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    AppKeyboardButton::enterEvent(event);
}

void AssemblyPlanOrderRow::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    AppKeyboardButton::leaveEvent(event);
}

void AssemblyPlanOrderRow::paintEvent(QPaintEvent *)
{
    // An idle row paints nothing and lets the surface behind it show.
    if (!hovered_ && !isDown() && !hasFocus())
        return;
    QPainter p(this);
    QColor wash = VyrelThemeScope::current().colors.muted;
    // Pressed wins over hover and focus, which share the lighter wash. The colour is a copy, so
    // the theme keeps its own alpha.
    wash.setAlphaF(isDown() ? 0.9 : 0.6);
    p.fillRect(rect(), wash);
}

} // namespace features::assembly_plan
