#include "features/auth/widgets/auth_form_scroll_body.h"
#include "features/features_namespace.h"

#include "ui/shell/app_scroll_notifier.h"
#include "ui/theme/app_ui_layout_constants.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace features::auth {

namespace {

constexpr int kSideMargin = 12;
constexpr int kEndMargin = 16;

} // namespace

AuthFormScrollBody::AuthFormScrollBody(QWidget *content, bool centerVertically, QWidget *parent)
    : QScrollArea(parent)
    , content_(content)
    , centerVertically_(centerVertically)
    , frame_(new QWidget)
    , column_(new QVBoxLayout(frame_))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page background shows through: the scaffold paints it.
    viewport()->setAutoFillBackground(false);
    column_->setSpacing(0);
    column_->addStretch(0);
    // Centred between two equal spacers; the content's large stretch lets it grow to its own
    // maximum width (the form column) before the spacers take the rest. An alignment flag would
    // hold it to its size hint instead.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(content_, 1000);
    row->addStretch(1);
    column_->addLayout(row);
    column_->addStretch(1);
    setWidget(frame_);
    frame_->setAutoFillBackground(false); // after setWidget, which turns it on
    AppScrollNotifier::attach(this);
    relayout();
}

void AuthFormScrollBody::setKeyboardInset(int inset)
{
    keyboardInset_ = qMax(0, inset);
    relayout();
}

void AuthFormScrollBody::setSystemInsets(const QMargins &insets)
{
    systemInsets_ = insets;
    relayout();
}

QMargins AuthFormScrollBody::scrollMargin() const
{
    return AppUiLayoutConstants::scrollPaddingWithTopInset(
        systemInsets_, QMargins(kSideMargin, kEndMargin, kSideMargin, kEndMargin));
}

bool AuthFormScrollBody::isContentCentered() const
{
    return centerVertically_ && keyboardInset_ == 0;
}

void AuthFormScrollBody::relayout()
{
    column_->setContentsMargins(scrollMargin());
    // The stretch above the content centres it; with the keyboard up it stays at the top.
    column_->setStretch(0, isContentCentered() ? 1 : 0);
    // The scroll area stretches the frame to the viewport whenever the content is shorter, so the
    // content's share is the available height less the margins; a longer content scrolls.
}

} // namespace features::auth
