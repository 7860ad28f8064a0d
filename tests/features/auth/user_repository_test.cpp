#include "core/utils/format_exception.h"
#include "features/auth/repositories/firestore_global_user_repository.h"
#include "features/auth/repositories/firestore_user_repository.h"
#include "features/auth/repositories/local_user_repository.h"
#include "features/auth/domain/app_user_resolver.h"
#include "tests/features/auth/accounts_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace features;
using namespace features::auth;

namespace accounts {
namespace {

QStringList ids(const QList<AppUser> &users)
{
    QStringList out;
    for (const AppUser &user : users)
        out << user.id();
    return out;
}

class UserRepositoryTest : public AccountsFixture {
protected:
    // Signs the founder of a new firm in and makes its tenant the active one.
    QString openFirmAsFounder(const QString &email = QStringLiteral("founder@firm.test"))
    {
        const auto [company, uid] = registerFirm(email);
        valueOf(auth()->signInWithEmailAndPassword(email, QString::fromLatin1(kPassword)));
        succeed(CompanyContext::instance().resolve(company, QStringLiteral("modular_tank")));
        return company;
    }

    // How many of the company's user documents hold the full fifteen-key map: a document written
    // by the repository has them all, one set up by hand in an older form has not.
    int fullyWritten(const QString &company)
    {
        int written = 0;
        const cloud::QuerySnapshot users = valueOf(store->collection(QStringLiteral("companies/%1/users").arg(company)).get());
        for (const auto &doc : users.docs())
            written += doc.data().size() == 15 ? 1 : 0;
        return written;
    }

    QString localText() { return LocalPreferences::instance().getString(QStringLiteral("app_users")).value_or(QString()); }
};

TEST_F(UserRepositoryTest, LocalStoreSeedsTheBuiltInUsersOnceAndReportsDamage)
{
    LocalUserRepository local;
    const QList<AppUser> seeded = valueOf(local.getUsers());
    EXPECT_EQ(ids(seeded), QStringList({"1", "2", "3"}));
    EXPECT_TRUE(seeded[0].isRoot() && seeded[0].isManager() && seeded[0].hasAllPermissions());
    EXPECT_TRUE(seeded[1].createOrders() && !seeded[1].isManager());
    EXPECT_TRUE(seeded[2].enterProductionStages() && !seeded[2].createQuotes());
    EXPECT_EQ(QJsonDocument::fromJson(localText().toUtf8()).array().size(), 3);

    // An id that is not in the list leaves the stored text untouched.
    const QString before = localText();
    succeed(local.updateUser(AppUser(QStringLiteral("99"), QStringLiteral("Ghost"), QStringLiteral("g@x"))));
    EXPECT_EQ(localText(), before);
    succeed(local.updateUser(seeded[1].withName(QStringLiteral("Sales Lead"))));
    EXPECT_EQ(valueOf(local.getUsers())[1].name(), QStringLiteral("Sales Lead"));

    LocalPreferences::instance().setString(QStringLiteral("app_users"), QStringLiteral("[{\"id\":\"1\"}]"));
    EXPECT_TRUE(failureOf(local.getUsers()));
    LocalPreferences::instance().setString(QStringLiteral("app_users"), QStringLiteral("not json"));
    EXPECT_TRUE(failureOf(local.getUsers()));
}

TEST_F(UserRepositoryTest, AnEmptyTenantStaysEmptyAndNothingOfTheDeviceIsWrittenIntoIt)
{
    const QString company = openFirmAsFounder();
    // The device has a local list of its own from the local-only mode.
    succeed(LocalUserRepository().addUser(AppUser(QStringLiteral("4"), QStringLiteral("Local"), QStringLiteral("l@x"))));
    succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(company, auth()->currentUser()->uid)).deleteDocument());

    FirestoreUserRepository remote;
    EXPECT_TRUE(valueOf(remote.getUsers()).isEmpty());
    EXPECT_EQ(count(QStringLiteral("companies/%1/users").arg(company)), 0);
}

TEST_F(UserRepositoryTest, MigrationsWriteEveryUserBackOnlyWhenSomethingChanged)
{
    const QString company = openFirmAsFounder();
    const QString users = QStringLiteral("companies/%1/users").arg(company);
    // Records in the older, shorter form: a manager without the financial permission, a clerk.
    succeed(store->doc(users + QStringLiteral("/m2")).set(
        {{"id", "m2"}, {"name", "Second"}, {"email", "m2@firm.test"}, {"isManager", true}, {"viewAllRecords", true}}));
    succeed(store->doc(users + QStringLiteral("/c1")).set({{"id", "stale"}, {"name", "Clerk"}, {"email", "c1@firm.test"}}));

    FirestoreUserRepository remote;
    const QList<AppUser> read = valueOf(remote.getUsers());
    ASSERT_EQ(read.size(), 3);
    const AppUser second = *resolveAppUserById(read, QStringLiteral("m2"));
    EXPECT_TRUE(second.viewFinancialRecords() && second.hasAllPermissions());
    // The path's id wins over a stored one.
    EXPECT_TRUE(resolveAppUserById(read, QStringLiteral("c1")).has_value());
    EXPECT_EQ(fullyWritten(company), 3); // every user, not only the changed one

    // Nothing left to repair: a read writes nothing.
    succeed(store->doc(users + QStringLiteral("/c2")).set({{"id", "c2"}, {"name", "Clerk"}, {"email", "c2@firm.test"}}));
    EXPECT_EQ(valueOf(remote.getUsers()).size(), 4);
    EXPECT_EQ(fullyWritten(company), 3);
}

TEST_F(UserRepositoryTest, AStaffMembersReadStoresTheManagerRepair)
{
    const auto [company, founder] = registerFirm(QStringLiteral("founder@firm.test"));
    addStaff(company, QStringLiteral("clerk@firm.test"), {{"createQuotes", true}});
    succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(company, founder)).update({{"viewFinancialRecords", false}}));

    valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("clerk@firm.test"), QString::fromLatin1(kPassword)));
    succeed(CompanyContext::instance().resolve(company, QStringLiteral("modular_tank")));
    const QList<AppUser> read = valueOf(FirestoreUserRepository().getUsers());
    EXPECT_TRUE(resolveAppUserById(read, founder)->viewFinancialRecords());
    // Giving a manager the rights that being a manager implies is the one change of another
    // user's record the back end takes from a clerk.
    const auto stored = valueOf(store->doc(QStringLiteral("companies/%1/users/%2").arg(company, founder)).get());
    EXPECT_TRUE(stored.get(QStringLiteral("viewFinancialRecords")).toBool());
}

TEST_F(UserRepositoryTest, WatchEmitsTheMigratedListOnEveryChange)
{
    const QString company = openFirmAsFounder();
    QList<QStringList> lists;
    UserWatch watch = FirestoreUserRepository().watchUsers([&](const QList<AppUser> &users) { lists << ids(users); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return lists.size() == 1; }));
    succeed(FirestoreUserRepository().addUser(AppUser(QStringLiteral("m9"), QStringLiteral("New"), QStringLiteral("n@firm.test")).withIsManager(true)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return lists.size() >= 2 && lists.last().size() == 2; }));
    EXPECT_TRUE(valueOf(store->doc(QStringLiteral("companies/%1/users/m9").arg(company)).get())
                    .get(QStringLiteral("enterAssemblyAndDelivery"))
                    .toBool());
    watch.cancel();
    const qsizetype seen = lists.size();
    succeed(FirestoreUserRepository().addUser(AppUser(QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("x@firm.test"))));
    // A second watch sees the change; the cancelled one hears nothing of it.
    QList<QStringList> later;
    UserWatch second = FirestoreUserRepository().watchUsers([&](const QList<AppUser> &users) { later << ids(users); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !later.isEmpty() && later.last().size() == 3; }));
    second.cancel();
    EXPECT_EQ(lists.size(), seen);
}

TEST_F(UserRepositoryTest, GlobalUserRecords)
{
    const auto [company, founder] = registerFirm(QStringLiteral("founder@firm.test"));
    const QString clerk = addStaff(company, QStringLiteral("clerk@firm.test"));
    valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("founder@firm.test"), QString::fromLatin1(kPassword)));
    FirestoreGlobalUserRepository globals;

    // A save without the verification flag leaves the stored one in place.
    const GlobalUser mine = valueOf(globals.getByAuthUid(QStringLiteral(" ") + founder + QStringLiteral(" "))).value();
    EXPECT_TRUE(mine.emailVerificationRequired());
    succeed(globals.save(mine.withEmailVerificationRequired(false)));
    EXPECT_TRUE(valueOf(globals.getByAuthUid(founder))->emailVerificationRequired());
    EXPECT_FALSE(valueOf(globals.getByAuthUid(QStringLiteral("  "))).has_value());

    // A manager switches a staff member off; records that cannot be read count as active.
    succeed(globals.updateIsActive(clerk, false));
    const QMap<QString, bool> active =
        valueOf(globals.getActiveStatusByAuthUids({clerk, QStringLiteral(" ") + clerk, QString(), QStringLiteral("nobody")}));
    EXPECT_EQ(active, (QMap<QString, bool>{{clerk, false}, {QStringLiteral("nobody"), true}}));
}

} // namespace
} // namespace accounts
