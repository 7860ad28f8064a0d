/*
 * Shows a toast whose position hangs on one number, value_, running from 0 (out of place below) to
 * 1 (in place). Each animation tick stores it and calls relayout(), which sets the widget's
 * geometry from the parent's size: the wrapped message gives the height, the height gives the
 * resting place, and widgets marked to be kept clear push that place up. A press on the toast runs
 * dismiss(), which takes value_ back to 0. Taking the widget away is left to onRemove_, called
 * once that slide has ended.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_snack_bar_host.h"

#include "common/widgets/app_snack_bar_constants.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace common {

namespace {

constexpr qreal kPadH = 14;
constexpr qreal kPadV = 10;
constexpr qreal kIcon = 18;
constexpr qreal kGap = 8;

QFont messageFont()
{
    return AppFonts::atPixels(13, QFont::Medium);
}

// Width is held at 1 or more so that a very narrow area still gives a usable rectangle, and 10000
// leaves the wrapped lines room to grow. Wrapping and font must match those in paintEvent, or the
// measured height no longer fits the drawn text.
qreal textHeight(const QString &text, qreal width)
{
    const QFontMetricsF fm(messageFont());
    return fm.boundingRect(QRectF(0, 0, qMax<qreal>(1, width), 10000),
                           Qt::TextWordWrap | Qt::AlignLeft, text)
        .height();
}

} // namespace

AppSnackBarHost::AppSnackBarHost(AppSnackBarType type, const QString &message, std::function<void()> onDismissStart,
                                 std::function<void()> onRemove, QWidget *parent)
    : AppOverlayEntry(parent)
    , type_(type)
    , message_(message)
    , onDismissStart_(std::move(onDismissStart))
    , onRemove_(std::move(onRemove))
    , controller_(new QVariantAnimation(this))
{
    setAccessibleName(message);
    setCursor(Qt::PointingHandCursor);
    controller_->setStartValue(0.0);
    controller_->setEndValue(1.0);
    controller_->setDuration(280);
    controller_->setEasingCurve(QEasingCurve::OutCubic);
    connect(controller_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        value_ = v.toReal();
        relayout();
    });
    controller_->start();
}

// At width 300 the text gets 300 - 28 - 18 - 8 = 246. A message lower than the icon counts as 18,
// so the toast is 18 + 20 = 38 high.
qreal AppSnackBarHost::toastHeightFor(qreal width) const
{
    const qreal textWidth = width - 2 * kPadH - kIcon - kGap;
    return qMax(kIcon, textHeight(message_, textWidth)) + 2 * kPadV;
}

// With 120 to keep clear and the toast's top at 80, it moves up by 80 only and stops at 0.
QRectF AppSnackBarHost::toastRectIn(const QSizeF &area) const
{
    QRectF r = AppSnackBarConstants::toastRect(area, [this](qreal w) { return toastHeightFor(w); });
    // Above what must stay readable, with the same margin as from the edge, never off the top.
    if (const qreal clear = keptClearHeight(area); clear > 0)
        r.translate(0, -std::min(clear, r.top()));
    return r;
}

qreal AppSnackBarHost::keptClearHeight(const QSizeF &area) const
{
    QWidget *host = parentWidget();
    if (!host)
        return 0;
    qreal height = 0;
    // The search is recursive, so a marked widget counts however deeply it is nested.
    const auto widgets = host->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (widget == this || !widget->property(keepClearProperty).toBool() || !widget->isVisibleTo(host))
            continue;
        // In an area 600 high, a widget whose top is at 540 asks for 60. The largest such value
        // wins, and 0 means nothing is in the way.
        height = std::max(height, area.height() - widget->mapTo(host, QPoint(0, 0)).y());
    }
    return height;
}

QRect AppSnackBarHost::geometryIn(const QSize &area) const
{
    // The toast slides from one toast height below its place; the widget carries a margin for
    // the shadows.
    QRectF r = toastRectIn(QSizeF(area));
    // A toast 38 high with a bottom margin of 16 starts 54 lower, is 27 lower at value_ 0.5 and in
    // place at 1.
    r.translate(0, (1 - value_) * (r.height() + AppSnackBarConstants::outerMarginFor(area).bottom()));
    // Rounds outward to whole pixels before adding the margin. paintEvent and mousePressEvent take
    // the same margin off again to find the toast.
    return r.toAlignedRect().adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin);
}

void AppSnackBarHost::relayout()
{
    if (parentWidget())
        setGeometry(geometryIn(parentWidget()->size()));
}

void AppSnackBarHost::dismiss()
{
    if (dismissing_)
        return;
    // Set before the callback, so that a dismiss() made from inside it returns at once and each
    // callback runs no more than once.
    dismissing_ = true;
    if (onDismissStart_)
        onDismissStart_();
    // Both animations write value_, so the opening one has to end before the closing one starts.
    controller_->stop();
    auto *out = new QVariantAnimation(this);
    // Starts from wherever the opening got to: a toast dismissed at 0.4 slides out from 0.4
    // without a jump.
    out->setStartValue(value_);
    out->setEndValue(0.0);
    out->setDuration(220);
    out->setEasingCurve(QEasingCurve::InCubic);
    connect(out, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        value_ = v.toReal();
        relayout();
    });
    // If the host is destroyed before the slide ends, this animation goes with it as its child and
    // onRemove_ is not called.
    connect(out, &QVariantAnimation::finished, this, [this] {
        if (onRemove_)
            onRemove_();
    });
    out->start(QAbstractAnimation::DeleteWhenStopped);
}

void AppSnackBarHost::mousePressEvent(QMouseEvent *event)
{
    const QRectF toast = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin,
                                                 -kShadowMargin);
    if (toast.contains(event->position())) {
        event->accept();
        dismiss();
        return;
    }
    // A press on the shadow margin is passed on to the parent, as it lies outside the visible
    // toast.
    event->ignore();
}

void AppSnackBarHost::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF toast = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin,
                                                 -kShadowMargin);
    AppSnackBarConstants::decoration().paint(p, toast);
    const QRectF content = toast.adjusted(kPadH, kPadV, -kPadH, -kPadV);
    // The same subtraction as in toastHeightFor(), so the text wraps here as it was measured
    // there.
    const qreal textW = content.width() - kIcon - kGap;
    const qreal textH = textHeight(message_, textW);
    const qreal rowH = qMax(kIcon, textH);
    const qreal top = content.top() + (content.height() - rowH) / 2;
    AppDuziva::paint(p, QRectF(content.left(), top + (rowH - kIcon) / 2, kIcon, kIcon),
                     appSnackBarIcon(type_), kIcon, appSnackBarIconColor(type_));
    p.setFont(messageFont());
    p.setPen(AppUiColorConstants::snackBarText(VyrelThemeScope::isDark()));
    p.drawText(QRectF(content.left() + kIcon + kGap, top + (rowH - textH) / 2, textW, textH),
               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, message_);
}

} // namespace common
