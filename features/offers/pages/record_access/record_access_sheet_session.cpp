#include "features/offers/pages/record_access/record_access_sheet_session.h"
#include "features/features_namespace.h"

#include "core/startup/app_repository_registry.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/auth/repositories/user_repository.h"
#include "features/offers/services/record_access_service.h"

#include <QPointer>

namespace features::offers {

RecordAccessSheetSession::RecordAccessSheetSession(RecordAccessSheetConfig config, QObject *parent)
    : QObject(parent)
    , config_(std::move(config))
{
}

void RecordAccessSheetSession::ensureLoaded()
{
    if (loadStarted_)
        return;
    loadStarted_ = true;
    emit changed();
    // A failed load leaves the sheet loading; the error goes to the global handler.
    DetachedTask::start(loadUsers());
}

QCoro::Task<void> RecordAccessSheetSession::loadUsers()
{
    // The sheet may close while the users are still coming; the session then goes with it.
    QList<auth::AppUser> users = co_await whileAlive(this, AppRepositoryRegistry::userRepository().getUsers());
    controller_.emplace(std::move(users), config_.target, config_.creatorUserId, config_.visibleToUserIds);
    loading_ = false;
    emit changed();
}

void RecordAccessSheetSession::setMode(RecordAccessSheetMode mode)
{
    if (mode_ == mode)
        return;
    mode_ = mode;
    emit changed();
}

void RecordAccessSheetSession::openUserPicker()
{
    setMode(RecordAccessSheetMode::pickUser);
}

void RecordAccessSheetSession::closeUserPicker()
{
    setMode(RecordAccessSheetMode::manage);
}

void RecordAccessSheetSession::grantUser(const QString &userId)
{
    if (!loading_ && controller_)
        controller_->grantUser(userId);
    mode_ = RecordAccessSheetMode::manage;
    emit changed();
}

void RecordAccessSheetSession::revokeUser(const QString &userId)
{
    if (loading_ || !controller_)
        return;
    controller_->revokeUser(userId);
    emit changed();
}

QCoro::Task<std::optional<QStringList>> RecordAccessSheetSession::save()
{
    if (saving_ || loading_ || !controller_)
        co_return std::nullopt;
    saving_ = true;
    emit changed();
    // The config is copied: the stored list reaches the opening page even when the sheet (and
    // this session with it) was closed while the write ran. So the write is awaited whether or
    // not the session lives on, and what it came to goes back to the caller either way.
    const RecordAccessSheetConfig config = config_;
    QPointer<RecordAccessSheetSession> self(this);
    QCoro::Task<QStringList> writing = RecordAccessService::instance().saveVisibleToUserIds(
        config.sourceOfferId, config.recordId, config.target, controller_->grantedIds());
    Caught<QStringList> outcome = co_await caught(std::move(writing));
    if (!outcome.error && config.onSaved)
        config.onSaved(*outcome.value);
    if (self) {
        self->saving_ = false;
        emit self->changed();
    }
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return outcome.value;
}

} // namespace features::offers
