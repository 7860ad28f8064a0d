/*
 * Puts notification entries into a user's inbox if that user's preferences allow the type, and
 * finds the language an entry should be worded in. A caller asks for the language first, builds
 * the entry with it and then hands it over to be written. The caller chooses the entry's id, and
 * that id is what keeps a repeated run from adding a second entry.
 */
#include "features/notifications/backend/notification_inbox_writer.h"

#include "cloud/documents/field_value.h"
#include "core/localization/label_translation.h"
#include "core/localization/label_translation_table.h"
#include "features/auth/domain/app_user.h"

namespace features::notifications {

QString NotificationInboxWriter::preferenceKeyForType(const QString &type)
{
    // The order events name their preference here as they come; every other type is always
    // delivered.
    if (type == QLatin1String("order_created"))
        return QString::fromLatin1("orders");
    if (type == QLatin1String("production_stage_changed"))
        return QString::fromLatin1("productionStages");
    if (type == QLatin1String("order_revision_requested") || type == QLatin1String("order_revision_approved"))
        return QString::fromLatin1("orderRevisions");
    return {};
}

// Only a stored boolean false holds a type back; a missing document, a missing flag or a value of
// another type lets it through. With "orders" false, "order_created" is withheld and
// "production_stage_changed" is still delivered.
bool NotificationInboxWriter::allows(const std::optional<cloud::MapValue> &preferences, const QString &type)
{
    const QString key = preferenceKeyForType(type);
    if (key.isEmpty() || !preferences)
        return true;
    const auto flag = preferences->find(key);
    if (flag == preferences->end() || !flag->second.isBoolean())
        return true;
    return flag->second.toBool();
}

// The arguments are taken by value so that they live in the coroutine across its suspensions.
QCoro::Task<QString> NotificationInboxWriter::recipientLanguage(cloud::DocumentStore store, QString companyId, QString uid)
{
    const cloud::DocumentSnapshot record = co_await store.doc(QString::fromLatin1("companies/%1/users/%2").arg(companyId, uid)).get();
    if (record.exists()) {
        const cloud::Value language = record.get(QString::fromLatin1(auth::AppUser::kLanguageCodeKey));
        // A stored code counts only if the translation table knows it; otherwise, as with a
        // missing user record, the back end's current language is used.
        if (language.isString() && core::LabelTranslationTable::instance().language(language.toString()))
            co_return language.toString();
    }
    co_return core::LabelTranslation::currentLanguage();
}

QCoro::Task<bool> NotificationInboxWriter::writeEntry(cloud::DocumentStore store, QString companyId, QString uid, QString entryId,
                                                     cloud::MapValue entry)
{
    const QString userPath = QString::fromLatin1("companies/%1/users/%2").arg(companyId, uid);
    const cloud::DocumentSnapshot preferences = co_await store.doc(userPath + QString::fromLatin1("/notification_preferences/global")).get();
    const auto type = entry.find(QString::fromLatin1(kTypeKey));
    // An entry without a text type gets an empty name, which belongs to no preference and is
    // therefore delivered.
    const QString typeName = type != entry.end() && type->second.isString() ? type->second.toString() : QString();
    // Preferences are tested before the existing entry is looked up, so a repeated run after the
    // user switched the type off returns false even though the entry is there.
    if (!allows(preferences.exists() ? std::optional<cloud::MapValue>(preferences.data()) : std::nullopt, typeName))
        co_return false;
    // A trigger runs at least once: the entry a run before this one wrote stays as it was, with
    // its first time.
    const cloud::DocumentReference document = store.collection(userPath + QString::fromLatin1("/notification_inbox")).doc(entryId);
    const cloud::DocumentSnapshot existing = co_await document.get();
    // True means the entry is in the inbox, not that this call wrote it.
    if (existing.exists())
        co_return true;
    // These two fields are set last and replace whatever the caller put under the same keys.
    entry[QString::fromLatin1(kCompanyIdKey)] = cloud::Value(companyId);
    entry[QString::fromLatin1(kCreatedAtKey)] = cloud::FieldValue::serverTimestamp();
    co_await document.set(std::move(entry));
    co_return true;
}

} // namespace features::notifications
