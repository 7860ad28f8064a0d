/*
 * Arranges the user form's ready-made pieces in a scroll area, in one column or two by the width
 * at hand. resizeEvent() picks the number of columns, and arrange() builds a new holder, moves the
 * same pieces into it and deletes the old one. The padding belongs to the holder's layout, so it
 * is set again after each rebuild and on property changes.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/user_form_page_body.h"

#include "ui/glass/app_view_insets.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/theme/app_ui_layout_constants.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace features::settings {

namespace {

constexpr int kGap = 16;

// Margins are zero so that nested columns line up; the distance between pieces comes from the
// spacing alone.
QVBoxLayout *stack(QWidget *host)
{
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    return column;
}

} // namespace

UserFormPageBody::UserFormPageBody(QWidget *form, QVBoxLayout *formColumn, QWidget *footer, QWidget *permissions,
                                   QWidget *session, QWidget *password, QWidget *parent)
    : QScrollArea(parent)
    , form_(form)
    , formColumn_(formColumn)
    , footer_(footer)
    , permissions_(permissions)
    , session_(session)
    , password_(password)
{
    setObjectName(QStringLiteral("userFormPageBody"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    AppScrollNotifier::attach(this);
    // Starts with one column whatever the width; resizeEvent() switches once the viewport has its
    // size.
    arrange(false);
}

bool UserFormPageBody::event(QEvent *event)
{
    // Any dynamic property set on this widget recomputes the padding, whichever property it is.
    if (event->type() == QEvent::DynamicPropertyChange)
        relayoutInsets();
    return QScrollArea::event(event);
}

void UserFormPageBody::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Two columns need the permissions piece, which heads the right one. A viewport of exactly
    // kTwoColumnMinWidth still gets one column.
    const bool wide = permissions_ && viewport()->width() > kTwoColumnMinWidth;
    if (wide != twoColumn_)
        arrange(wide);
}

void UserFormPageBody::relayoutInsets()
{
    if (holder_)
        holder_->layout()->setContentsMargins(
            AppUiLayoutConstants::scrollPaddingWithTopInset(AppViewInsets::of(this), QMargins(16, 12, 16, 32)));
}

void UserFormPageBody::arrange(bool twoColumn)
{
    // arranged_ lets the first call build a holder even when twoColumn_ already has the requested
    // value.
    if (arranged_ && twoColumn == twoColumn_)
        return;
    arranged_ = true;
    twoColumn_ = twoColumn;
    // The pieces move into the new arrangement before the old one goes, so none is deleted.
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(holder);
    auto *column = new QWidget;
    column->setMaximumWidth(twoColumn ? kTwoColumnMaxWidth : kSingleColumnMaxWidth);
    QVBoxLayout *outer = stack(column);
    row->addStretch(1);
    // At 1000 against 1 on each side the column takes nearly all the width, until it reaches its
    // maximum; the side stretches then share the rest and centre it.
    row->addWidget(column, 1000);
    row->addStretch(1);

    if (twoColumn) {
        auto *columns = new QHBoxLayout;
        columns->setSpacing(kGap);
        auto *left = new QWidget;
        QVBoxLayout *leftColumn = stack(left);
        leftColumn->addWidget(form_);
        leftColumn->addStretch(1);
        auto *right = new QWidget;
        QVBoxLayout *rightColumn = stack(right);
        rightColumn->addWidget(permissions_);
        if (session_)
            rightColumn->addWidget(session_);
        rightColumn->addStretch(1);
        // The width left after the gap is split 4 to 6: of 1016 pixels the gap takes 16, the form
        // 400 and the right column 600, if the minimum sizes allow it.
        columns->addWidget(left, 4, Qt::AlignTop);
        columns->addWidget(right, 6, Qt::AlignTop);
        outer->addLayout(columns);
    } else {
        // In one column the permissions go inside the form, just above the footer. A footer that
        // isn't in formColumn_ gives index -1, which appends them at the end.
        if (permissions_)
            formColumn_->insertWidget(formColumn_->indexOf(footer_), permissions_);
        outer->addWidget(form_);
    }
    // In both arrangements the password piece spans the full column; in a single column it comes
    // before the session piece.
    if (password_)
        outer->addWidget(password_);
    if (!twoColumn && session_)
        outer->addWidget(session_);
    outer->addStretch(1);

    holder_ = holder;
    // takeWidget() gives up ownership of the old holder, so it is deleted by hand. On the first
    // call there is no old holder, and deleting null does nothing.
    QWidget *previous = takeWidget();
    setWidget(holder);
    delete previous;
    // The new holder's layout still has default margins, so the padding is applied again.
    relayoutInsets();
}

} // namespace features::settings
