/*
 * Holds one notice for the whole process and emits noticeChanged only when its value really
 * changes, so repeated set or clear calls stay silent.
 */
#include "features/auth/controllers/session_revocation_notice_store.h"
#include "features/features_namespace.h"

namespace features::auth {

SessionRevocationNoticeStore &SessionRevocationNoticeStore::instance()
{
    // Allocated once and never deleted, so static destruction at exit cannot remove it.
    static SessionRevocationNoticeStore *store = new SessionRevocationNoticeStore;
    return *store;
}

void SessionRevocationNoticeStore::set(SessionRevocationNotice notice)
{
    if (notice_ == notice)
        return;
    notice_ = std::move(notice);
    Q_EMIT noticeChanged();
}

void SessionRevocationNoticeStore::clear()
{
    if (!notice_)
        return;
    notice_.reset();
    Q_EMIT noticeChanged();
}

} // namespace features::auth
