#include "core/services/firebase_write_blocked_exception.h"

#include "core/localization/label_translation.h"

namespace core {

FirebaseWriteBlockedException::FirebaseWriteBlockedException()
    : message_(LabelTranslation::translate(QStringLiteral("connectivity_write_not_saved")).toUtf8())
{
}

const char *FirebaseWriteBlockedException::what() const noexcept
{
    return message_.constData();
}

} // namespace core
