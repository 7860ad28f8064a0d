/*
 * Keeps the whole user list as one JSON text in the local preferences. Each read or change starts
 * from getUsers, which seeds a store without the key, checks the stored text strictly and applies
 * the root migration; a change is then made on that copy and the full list is saved again. The
 * methods are coroutines to fit the shared interface, though the storage access itself is
 * synchronous.
 */
#include "features/auth/repositories/local_user_repository.h"
#include "features/features_namespace.h"

#include "core/utils/installation_settings.h"
#include "core/stores/local_preferences.h"
#include "core/utils/format_exception.h"
#include "features/auth/domain/auth_constants.h"
#include "features/auth/utils/user_root_migration.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace features::auth {

namespace {

QString key()
{
    return QString::fromLatin1(AuthConstants::kAppUsersKey);
}

} // namespace

QList<AppUser> LocalUserRepository::builtInUsers()
{
    const core::InstallationSettings &settings = core::InstallationSettings::current();
    const AppUser root = AppUser(QStringLiteral("1"), QString::fromLatin1(AuthConstants::kRootAdminName),
                                 settings.rootAdministratorEmail)
                             .withIsRoot(true)
                             .withIsManager(true)
                             .withAllPermissions();
    const AppUser sales = AppUser(QStringLiteral("2"), QStringLiteral("Sales User"), settings.seedSalesUserEmail)
                              .withViewAllRecords(true)
                              .withCreateQuotes(true)
                              .withCreateOrders(true);
    const AppUser production =
        AppUser(QStringLiteral("3"), QStringLiteral("Production User"), settings.seedProductionUserEmail)
            .withViewAllRecords(true)
            .withEnterProductionStages(true);
    return {root, sales, production};
}

// Replaces the stored list as a whole, so callers must pass every user, not only the changed one.
void LocalUserRepository::save(const QList<AppUser> &users)
{
    QJsonArray array;
    for (const AppUser &user : users)
        array.append(user.toJson());
    LocalPreferences::instance().setString(key(), QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

QCoro::Task<QList<AppUser>> LocalUserRepository::getUsers()
{
    LocalPreferences &prefs = LocalPreferences::instance();
    // The test is for the key, not for content: a stored "[]" counts as a list and is not seeded
    // again.
    if (!prefs.containsKey(key())) {
        const QList<AppUser> seed = builtInUsers();
        save(seed);
        co_return seed;
    }
    const std::optional<QString> text = prefs.getString(key());
    // Throwing leaves the unusable value in place; seeding here would overwrite it.
    if (!text)
        throw FormatException(QStringLiteral("the local user list is not a text"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw FormatException(QStringLiteral("the local user list is not a JSON array"));
    QList<AppUser> users;
    for (const QJsonValue &element : document.array()) {
        // One bad entry fails the whole read. Skipping it would lose it for good, since the next
        // change saves only the users that were read.
        if (!element.isObject())
            throw FormatException(QStringLiteral("an entry of the local user list is not a map"));
        users.append(AppUser::fromJson(element.toObject()));
    }
    auto [changed, migrated] = UserRootMigration::apply(users);
    if (changed)
        save(migrated);
    co_return migrated;
}

UserWatch LocalUserRepository::watchUsers(UsersCallback onUsers, ErrorCallback onError)
{
    auto alive = std::make_shared<bool>(true);
    // self is a plain pointer, so the repository must live until getUsers is done. Arguments are
    // used instead of captures because the lambda object is gone after this statement.
    [](LocalUserRepository *self, UsersCallback onUsers, ErrorCallback onError,
       std::shared_ptr<bool> alive) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            const QList<AppUser> users = co_await self->getUsers();
            if (*alive && onUsers)
                onUsers(users);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        // Reached when getUsers fails and also when onUsers itself throws; a cancelled watch calls
        // neither callback.
        if (*alive && onError)
            onError(failure);
    }(this, std::move(onUsers), std::move(onError), alive);
    return UserWatch([alive] { *alive = false; });
}

QCoro::Task<void> LocalUserRepository::addUser(AppUser user)
{
    // On an unseeded store getUsers saves the three built-in users first, so the first added user
    // becomes the fourth entry.
    QList<AppUser> users = co_await getUsers();
    users.append(user);
    save(users);
}

QCoro::Task<void> LocalUserRepository::clearMustChangePassword(QString userId)
{
    QList<AppUser> users = co_await getUsers();
    for (AppUser &stored : users) {
        if (stored.id() == userId) {
            // stored is a reference into users, so this assignment changes the list that is saved
            // next.
            stored = stored.withMustChangePassword(false);
            save(users);
            co_return;
        }
    }
}

QCoro::Task<void> LocalUserRepository::updateUser(AppUser user)
{
    QList<AppUser> users = co_await getUsers();
    for (AppUser &stored : users) {
        if (stored.id() == user.id()) {
            stored = user;
            save(users);
            co_return;
        }
    }
}

QCoro::Task<void> LocalUserRepository::deleteUser(QString userId)
{
    QList<AppUser> users = co_await getUsers();
    // removeIf returns how many entries it removed; an unknown id gives 0 and nothing is saved.
    if (users.removeIf([&](const AppUser &user) { return user.id() == userId; }) > 0)
        save(users);
}

} // namespace features::auth
