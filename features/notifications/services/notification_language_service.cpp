/*
 * Writes a user's language to the user's record in the active firm, but only when it differs from
 * what is stored. The code is brought to its canonical form first, so the comparison and the
 * stored value use one spelling. The checks that need no request come first; then one read decides
 * whether a write follows.
 */
#include "features/notifications/services/notification_language_service.h"
#include "features/features_namespace.h"

#include "cloud/documents/set_options.h"
#include "core/firebase/firestore_scope.h"
#include "core/localization/label_translation.h"
#include "core/localization/label_translation_table.h"
#include "features/auth/domain/app_user.h"

namespace features::notifications {

QCoro::Task<void> NotificationLanguageService::record(QString uid, QString languageCode)
{
    const QString language = LabelTranslation::canonicalLanguageCode(languageCode);
    const std::optional<FirestorePathResolver> scope = FirestoreScope::tryActive();
    if (uid.isEmpty() || !scope || !LabelTranslationTable::instance().language(language))
        co_return;
    const QString key = QString::fromLatin1(auth::AppUser::kLanguageCodeKey);
    const cloud::DocumentReference document = scope->usersCollection().doc(uid);
    // Read first: most sign-ins find the language unchanged, and every write to a user record
    // reaches each computer that lists the firm's users.
    const cloud::DocumentSnapshot current = co_await document.get();
    // A merging set would create a missing record with nothing but the language in it.
    if (!current.exists())
        co_return;
    const cloud::Value stored = current.get(key);
    // A stored value that is not a string counts as different and is overwritten.
    if (stored.isString() && stored.toString() == language)
        co_return;
    cloud::MapValue data;
    data.emplace(key, cloud::Value(language));
    co_await document.set(std::move(data), cloud::SetOptions::merge());
}

} // namespace features::notifications
