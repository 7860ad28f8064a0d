#pragma once

#include "common/common_namespace.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace common {

// Dials stored contact numbers through "tel:" links.
class ContactPhoneDialService {
public:
    // "tel:" and the E.164 text, for a stored number that is valid; none otherwise.
    static std::optional<QUrl> dialUriForStored(const QString &stored);
    static bool canDial(const QString &stored);
    // False when the number cannot be dialled or nothing on this computer handles "tel:" links;
    // the caller shows its own message then.
    static bool launchDialer(const QString &stored);
};

} // namespace common
