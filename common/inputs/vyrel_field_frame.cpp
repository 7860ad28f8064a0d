/*
 * Paints the box around an editor and lays out an optional prefix and suffix beside it in one row.
 * The colours are not stored: each repaint works them out from the theme, the error flag and the
 * enabled and focus state, so a change to one of these has to request an update. The editor's
 * changes arrive through the event filter, and those of the theme through a signal.
 */
#include "common/common_namespace.h"
#include "common/inputs/vyrel_field_frame.h"

#include "common/inputs/app_input_theme.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace common {

VyrelFieldFrame::VyrelFieldFrame(QWidget *editor, QWidget *parent)
    : QWidget(parent)
    , editor_(editor)
    , row_(new QHBoxLayout(this))
{
    // The watcher for presses outside an input looks for this property on the parents of the
    // focused editor. Without it, a press on the prefix or suffix would drop the focus.
    setProperty("korvalineFieldFrame", true);
    setAttribute(Qt::WA_Hover);
    row_->setContentsMargins(1, 1, 1, 1);
    row_->setSpacing(0);
    row_->addWidget(editor_, 1);
    editor_->installEventFilter(this);
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::themeChanged, this,
            qOverload<>(&QWidget::update));
}

// A new prefix, or null for none, schedules the old one for deletion. deleteLater lets an event
// handler of the old widget finish first.
void VyrelFieldFrame::setPrefix(QWidget *prefix)
{
    if (prefix_)
        prefix_->deleteLater();
    prefix_ = prefix;
    if (prefix_)
        row_->insertWidget(0, prefix_);
}

void VyrelFieldFrame::setSuffix(QWidget *suffix)
{
    if (suffix_)
        suffix_->deleteLater();
    suffix_ = suffix;
    if (suffix_)
        row_->addWidget(suffix_);
}

void VyrelFieldFrame::setContentPadding(const QMargins &padding)
{
    row_->setContentsMargins(padding);
}

void VyrelFieldFrame::setError(bool error)
{
    if (error_ == error)
        return;
    error_ = error;
    update();
}

bool VyrelFieldFrame::editorHasFocus() const
{
    return editor_ && editor_->hasFocus();
}

// Only watches: the event goes on to the editor in each case.
bool VyrelFieldFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor_
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut
            || event->type() == QEvent::EnabledChange))
        update();
    return QWidget::eventFilter(watched, event);
}

void VyrelFieldFrame::mousePressEvent(QMouseEvent *event)
{
    // A press on the padding of the box focuses the editor, as on the editor itself.
    if (editor_ && editor_->isEnabled())
        editor_->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void VyrelFieldFrame::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    const bool enabled = isEnabled() && (!editor_ || editor_->isEnabled());
    QColor fill = theme.textFieldFill;
    QColor border = theme.textFieldBorder;
    qreal width = theme.borderWidth;
    // Disabled outranks the error, and the error outranks focus, so a wrong field keeps its error
    // border while it is being corrected.
    if (!enabled) {
        fill = VyrelColorScheme::disabledForm(fill);
        border = VyrelColorScheme::disabledForm(border);
    } else if (error_) {
        border = AppInputTheme::current().errorColor;
    } else if (editorHasFocus()) {
        // The focused field's outline must stand out from the field (3 : 1); the dark primary
        // does not.
        border = AppUiColorConstants::focusRing(theme.isDark());
    }

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the box is drawn in by half the border. With a width of 2
    // it moves in by 1, and the outer edge meets the widget's edge instead of being cut off.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath path;
    path.addRoundedRect(box, KorvalineVyrelTheme::inputBorderRadius(),
                        KorvalineVyrelTheme::inputBorderRadius());
    p.fillPath(path, fill);
    p.setPen(QPen(border, width));
    p.drawPath(path);
}

} // namespace common
