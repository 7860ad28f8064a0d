#include "features/auth/widgets/auth_form_scroll_body.h"

#include "core/app/theme/app_ui_layout_constants.h"

#include <QScrollBar>
#include <QVBoxLayout>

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
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    frame_->setAutoFillBackground(false);
    frame_->setAttribute(Qt::WA_TranslucentBackground);
    column_->setSpacing(0);
    column_->addStretch(0);
    column_->addWidget(content_, 0, Qt::AlignHCenter);
    column_->addStretch(1);
    setWidget(frame_);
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

void AuthFormScrollBody::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

void AuthFormScrollBody::relayout()
{
    column_->setContentsMargins(scrollMargin());
    // The stretch above the content centres it; with the keyboard up it stays at the top.
    column_->setStretch(0, isContentCentered() ? 1 : 0);
    if (keyboardInset_ > 0) {
        frame_->setMinimumHeight(0);
        return;
    }
    // Content minimum: the available height less (top inset + 16) and (bottom inset + 16); the
    // frame adds those margins back, so the frame fills the viewport exactly.
    const int contentMin = qMax(0, viewport()->height() - (systemInsets_.top() + kEndMargin)
                                       - (systemInsets_.bottom() + kEndMargin));
    const QMargins m = scrollMargin();
    frame_->setMinimumHeight(contentMin + m.top() + m.bottom());
}
