#include "features/offers/pages/record_access/record_access_sheet.h"
#include "features/features_namespace.h"

#include "common/widgets/app_snack_bar.h"
#include "common/widgets/sheets/app_adaptive_sheet_route.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_sheet_shrink_wrap_scroll.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "features/offers/pages/record_access/record_access_manage_body.h"
#include "features/offers/pages/record_access/record_access_revoke_confirm_sheet.h"
#include "features/offers/pages/record_access/record_access_sheet_session.h"
#include "features/offers/pages/record_access/record_access_user_picker_body.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"

#include <QApplication>
#include <QCoroFuture>
#include <QTimer>
#include <QVBoxLayout>

namespace features::offers {

namespace {

// A bottom sheet whose height the window does not bound still stops growing here.
constexpr qreal kUnboundedMaxHeight = 480;

// The sheet's content grows when the users arrive and changes height with every grant, revoke and
// switch of body; the scroll view and the sheet around it follow once the layout has settled.
void followContentHeight(RecordAccessSheet *sheet, AppSheetShrinkWrapScroll *scroll)
{
    QObject::connect(sheet->session(), &RecordAccessSheetSession::changed, scroll, [scroll] {
        QTimer::singleShot(0, scroll, [scroll] {
            auto *route = qobject_cast<AppAdaptiveSheetRoute *>(AppRoute::of(scroll));
            // Layouts keep the heights they measured; everything between the content and the
            // sheet measures again.
            for (QWidget *w = scroll->widget(); w && (!route || w != route->content()); w = w->parentWidget())
                w->updateGeometry();
            if (route)
                route->relayout();
        });
    });
}

} // namespace

RecordAccessSheet::RecordAccessSheet(RecordAccessSheetConfig config, QWidget *parent)
    : QWidget(parent)
    , session_(new RecordAccessSheetSession(std::move(config), this))
{
    setObjectName(QStringLiteral("recordAccessSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    RecordAccessManageBody::Actions actions;
    actions.onSave = [this] { DetachedTask::start(save(this)); };
    actions.onCancel = [this] { AppNavigator::popRouteOf(this); };
    actions.onRevoke = [this](QString userId, QString name) { DetachedTask::start(revoke(this, std::move(userId), std::move(name))); };
    manage_ = new RecordAccessManageBody(session_, std::move(actions));
    picker_ = new RecordAccessUserPickerBody(session_);
    column->addWidget(manage_);
    column->addWidget(picker_);
    connect(session_, &RecordAccessSheetSession::changed, this, &RecordAccessSheet::refresh);
    refresh();
}

void RecordAccessSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    session_->ensureLoaded();
}

void RecordAccessSheet::refresh()
{
    manage_->refresh();
    picker_->refresh();
    const bool picking = session_->mode() == RecordAccessSheetMode::pickUser;
    manage_->setVisible(!picking);
    picker_->setVisible(picking);
    manage_->updateGeometry();
    picker_->updateGeometry();
}

QCoro::Task<void> RecordAccessSheet::save(QPointer<RecordAccessSheet> sheet)
{
    if (sheet->done_)
        co_return;
    QCoro::Task<std::optional<QStringList>> saving = sheet->session_->save();
    Caught<std::optional<QStringList>> outcome = co_await caught(std::move(saving));
    if (!sheet)
        co_return;
    if (outcome.error) {
        // The sheet stays open with the user's changes, so a second try needs no re-entry.
        AppSnackBar::show(sheet, LabelTranslation::translate(QStringLiteral("record_access_save_failed")), AppSnackBarType::alert);
        co_return;
    }
    if (!*outcome.value)
        co_return;
    // The write may finish before a second press reaches the button; the closing sheet must not
    // store the list again.
    sheet->done_ = true;
    sheet->setEnabled(false);
    QWidget *window = sheet->window();
    AppNavigator::popRouteOf(sheet);
    AppSnackBar::show(window, LabelTranslation::translate(QStringLiteral("record_access_saved")), AppSnackBarType::info);
}

QCoro::Task<void> RecordAccessSheet::revoke(QPointer<RecordAccessSheet> sheet, QString userId, QString name)
{
    QFuture<bool> asked = showRecordAccessRevokeConfirmSheet(sheet, name);
    const bool confirmed = co_await asked;
    // Only the working list changes; Save stores it.
    if (confirmed && sheet)
        sheet->session_->revokeUser(userId);
}

QFuture<void> showRecordAccessSheet(RecordAccessSheetConfig config, QWidget *context)
{
    const bool side = AppAdaptiveVyrelSheet::isSideSheet(context);
    QFuture<QVariant> closed = AppAdaptiveVyrelSheet::show(context, [config = std::move(config), side](QWidget *sheetContext) -> QWidget * {
        auto *sheet = new RecordAccessSheet(config);
        sheet->setAutoFillBackground(false);
        AppSheetShrinkWrapScroll *scroll = nullptr;
        AppShrinkWrappedSheetBodyOptions wrap =
            appAdaptiveSheetBodyOptions(sheetContext, side, kUnboundedMaxHeight, QStringLiteral("recordAccessScroll"));
        wrap.scroll = &scroll;
        QWidget *wrapped = appShrinkWrappedSheetBody(sheet, wrap);
        followContentHeight(sheet, scroll);
        return wrapped;
    });
    return closed.then(qApp, [](const QVariant &) {});
}

} // namespace features::offers
