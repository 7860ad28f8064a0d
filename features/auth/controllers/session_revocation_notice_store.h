#pragma once

#include "features/auth/models/session_revocation_notice.h"
#include "features/features_namespace.h"

#include <QObject>

#include <optional>

namespace features::auth {

// The notice the sign-in screen shows after this device lost its session; empty until a loss,
// cleared by the next successful sign-in, a finished e-mail verification or a voluntary sign-out.
class SessionRevocationNoticeStore : public QObject {
    Q_OBJECT

public:
    static SessionRevocationNoticeStore &instance();

    const std::optional<SessionRevocationNotice> &notice() const { return notice_; }
    void set(SessionRevocationNotice notice);
    void clear();

Q_SIGNALS:
    void noticeChanged();

private:
    SessionRevocationNoticeStore() = default;

    std::optional<SessionRevocationNotice> notice_;
};

} // namespace features::auth
