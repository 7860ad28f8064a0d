/*
 * Centres one column of limited width inside a vertical scroll. The column lives in a holder
 * widget whose margins carry the page's insets, renewed by relayout() on a dynamic property
 * change; setContent() swaps what the column shows without touching either.
 */
#include "common/common_namespace.h"
#include "common/widgets/settings_single_column_page_body.h"

#include "ui/glass/app_view_insets.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/theme/app_ui_layout_constants.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace common {

SettingsSingleColumnPageBody::SettingsSingleColumnPageBody(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("settingsPageScroll"));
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
    // In a row 1000 wide the column stops at 720 and the stretches share the other 280, 140 a
    // side. In a narrower row the factor of 1000 leaves them next to nothing.
    row->addWidget(column, 1000);
    row->addStretch(1);
    setWidget(holder_);
    AppScrollNotifier::attach(this);
    relayout();
}

void SettingsSingleColumnPageBody::setContent(QWidget *content)
{
    // Deleted at once, which also takes it out of the layout; null then leaves the column empty.
    delete content_;
    content_ = content;
    if (content_)
        column_->addWidget(content_);
}

bool SettingsSingleColumnPageBody::event(QEvent *event)
{
    if (event->type() == QEvent::DynamicPropertyChange)
        relayout();
    return QScrollArea::event(event);
}

void SettingsSingleColumnPageBody::relayout()
{
    holder_->layout()->setContentsMargins(
        AppUiLayoutConstants::scrollPaddingWithTopInset(AppViewInsets::of(this), QMargins(16, 12, 16, 32)));
}

} // namespace common
