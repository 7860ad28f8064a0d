/*
 * Scrolls a single replaceable content widget inside a centred column. The constructor nests
 * column_ in holder_, setContent swaps what the column shows, and relayout pads holder_ by the
 * current view insets, again whenever a dynamic property of this widget changes.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/parameters_page_body.h"

#include "ui/glass/app_view_insets.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/theme/app_ui_layout_constants.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace features::parameters {

ParametersPageBody::ParametersPageBody(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("parametersPageScroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    holder_ = new QWidget;
    holder_->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(holder_);
    auto *column = new QWidget;
    column->setMaximumWidth(kMaxContentWidth);
    column_ = new QVBoxLayout(column);
    column_->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The large stretch gives the column nearly all the width until it reaches its maximum; the
    // side stretches then share the rest. With 920 pixels available, about 100 stay free on each
    // side.
    row->addWidget(column, 1000);
    row->addStretch(1);
    setWidget(holder_);
    AppScrollNotifier::attach(this);
    relayout();
}

void ParametersPageBody::setContent(QWidget *content)
{
    // The old content is destroyed at once, so `content` must be a different widget; null just
    // empties the column.
    delete content_;
    content_ = content;
    if (content_)
        column_->addWidget(content_);
}

bool ParametersPageBody::event(QEvent *event)
{
    if (event->type() == QEvent::DynamicPropertyChange)
        relayout();
    return QScrollArea::event(event);
}

void ParametersPageBody::relayout()
{
    holder_->layout()->setContentsMargins(
        AppUiLayoutConstants::scrollPaddingWithTopInset(AppViewInsets::of(this), QMargins(16, 12, 16, 32)));
}

} // namespace features::parameters
