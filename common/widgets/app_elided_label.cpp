/*
 * Keeps the full text apart from the text the label displays, and cuts it again whenever the
 * width, the font or the text changes.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_elided_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace common {

AppElidedLabel::AppElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
    , full_(text)
{
    // Plain text, so that markup in the string is shown literally and cutting cannot split a tag.
    setTextFormat(Qt::PlainText);
    // Ignored makes the layout disregard the text's width, so a long text cannot widen its parent.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMinimumHeight(fontMetrics().height());
    QLabel::setText(full_);
}

void AppElidedLabel::setFullText(const QString &text)
{
    full_ = text;
    elide();
}

void AppElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void AppElidedLabel::changeEvent(QEvent *event)
{
    // A new font changes both the line's height and where the text has to be cut.
    if (event->type() == QEvent::FontChange) {
        setMinimumHeight(fontMetrics().height());
        elide();
    }
    QLabel::changeEvent(event);
}

void AppElidedLabel::elide()
{
    // Cuts from full_, not from text(), so that widening the label brings the lost characters
    // back.
    QLabel::setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
}

} // namespace common
