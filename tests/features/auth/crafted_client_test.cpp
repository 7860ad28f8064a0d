#include "cloud/documents/field_value.h"
#include "core/firebase/firebase_service.h"
#include "tests/features/auth/accounts_fixture.h"

using namespace core;

namespace accounts {
namespace {

const QString kDenied = QStringLiteral("permission-denied");

// A client that skips the application and talks to the document store directly, signed in as an
// ordinary account: everything the application's flows must never do is refused by the back
// end itself.
class CraftedClientTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        std::tie(firmA, ownerA) = registerFirm(QStringLiteral("owner@a.test"));
        std::tie(firmB, ownerB) = registerFirm(QStringLiteral("owner@b.test"));
        clerk = addStaff(firmA, QStringLiteral("clerk@a.test"), {{"createQuotes", true}});
        off = addStaff(firmA, QStringLiteral("off@a.test"), {}, /*active*/ false);
    }

    void signInAs(const QString &email) { valueOf(auth()->signInWithEmailAndPassword(email, QString::fromLatin1(kPassword))); }
    cloud::DocumentStore client() { return FirebaseService::instance().firestore(); }
    QString merge(const QString &path, const cloud::MapValue &data)
    {
        return failureText(client().doc(path).set(data, cloud::SetOptions::merge()));
    }

    QString firmA, ownerA, firmB, ownerB, clerk, off;
};

TEST_F(CraftedClientTest, AStaffMemberCannotRaiseItsRightsMoveTenantsOrReadAnotherFirm)
{
    signInAs(QStringLiteral("clerk@a.test"));
    const QString own = QStringLiteral("companies/%1/users/%2").arg(firmA, clerk);
    EXPECT_EQ(merge(own, {{"isManager", true}}), kDenied);
    EXPECT_EQ(merge(own, {{"viewFinancialRecords", true}}), kDenied);
    EXPECT_EQ(merge(own, {{"isRoot", true}}), kDenied);
    EXPECT_EQ(merge(own, {{"email", "owner@a.test"}}), kDenied);
    EXPECT_EQ(merge(own, {{"name", "Renamed"}}), QString()); // what a user may change of itself

    EXPECT_EQ(merge(QStringLiteral("global_users/") + clerk, {{"companyId", firmB}}), kDenied);
    EXPECT_EQ(merge(QStringLiteral("global_users/") + clerk, {{"emailVerificationRequired", true}}), kDenied);
    EXPECT_EQ(merge(QStringLiteral("global_users/") + ownerA, {{"isActive", false}}), kDenied);

    EXPECT_EQ(failureText(client().collection(QStringLiteral("companies/%1/users").arg(firmB)).get()), kDenied);
    EXPECT_EQ(failureText(client().doc(QStringLiteral("companies/%1/users/%2").arg(firmB, ownerB)).get()), kDenied);
    EXPECT_EQ(merge(QStringLiteral("companies/%1/modular_tank/root/organization_settings/global").arg(firmB), {{"kdvRate", 0}}), kDenied);
    EXPECT_EQ(merge(QStringLiteral("companies/%1/users/%2").arg(firmB, clerk), AppUser(clerk, "X", "clerk@a.test").toFirestore()), kDenied);
}

TEST_F(CraftedClientTest, ADeactivatedAccountCannotReactivateItself)
{
    signInAs(QStringLiteral("off@a.test"));
    EXPECT_EQ(merge(QStringLiteral("global_users/") + off, {{"isActive", true}}), kDenied);
    EXPECT_EQ(merge(QStringLiteral("global_users/") + off, {{"isActive", nullptr}}), kDenied);
    EXPECT_EQ(failureText(client().doc(QStringLiteral("global_users/") + off).deleteDocument()), kDenied);
    EXPECT_EQ(failureText(client().collection(QStringLiteral("companies/%1/users").arg(firmA)).get()), kDenied);
}

TEST_F(CraftedClientTest, AnAccountWithoutATenantCannotJoinOneOrClaimRootUnverified)
{
    createAccount(QStringLiteral("drifter@x.test"));
    signInAs(QStringLiteral("drifter@x.test"));
    const QString me = auth()->currentUser()->uid;
    const cloud::MapValue joinA{{"companyId", firmA}, {"email", "drifter@x.test"}, {"productId", "modular_tank"}, {"isActive", true}};
    EXPECT_EQ(merge(QStringLiteral("global_users/") + me, joinA), kDenied);
    EXPECT_EQ(merge(QStringLiteral("companies/%1/users/%2").arg(firmA, me),
                    AppUser(me, "Drifter", "drifter@x.test").withIsManager(true).toFirestore()), kDenied);
    EXPECT_EQ(failureText(client().collection(QStringLiteral("companies")).get()), kDenied);
    QCoro::waitFor(auth()->signOut());

    // An unverified account may found a firm, but its record must hold it at verification until
    // it proves the address; it may also take the unfinished firm back.
    createAccount(QStringLiteral("claimer@x.test"), /*verified*/ false);
    signInAs(QStringLiteral("claimer@x.test"));
    const QString claimer = auth()->currentUser()->uid;
    const cloud::DocumentReference company = client().collection(QStringLiteral("companies")).doc();
    cloud::WriteBatch batch = client().batch();
    batch.set(company, {{"companyId", company.id()}}, cloud::SetOptions::merge());
    batch.set(company.collection(QStringLiteral("users")).doc(claimer),
              AppUser(claimer, "Claimer", "claimer@x.test").withIsRoot(true).withIsManager(true).toFirestore());
    succeed(batch.commit());
    cloud::MapValue record{{"companyId", company.id()}, {"email", "claimer@x.test"}, {"productId", "modular_tank"}, {"isActive", true}};
    EXPECT_EQ(merge(QStringLiteral("global_users/") + claimer, record), kDenied);
    record[QStringLiteral("emailVerificationRequired")] = true;
    EXPECT_EQ(merge(QStringLiteral("global_users/") + claimer, record), QString());
    EXPECT_EQ(failureText(client().collection(QStringLiteral("companies/%1/users").arg(company.id())).get()), kDenied);
    EXPECT_EQ(failureText(client().doc(QStringLiteral("companies/%1/users/%2").arg(firmA, ownerA)).deleteDocument()), kDenied);
    EXPECT_EQ(failureText(client().doc(QStringLiteral("companies/") + firmA).deleteDocument()), kDenied);
    succeed(company.deleteDocument());
}

TEST_F(CraftedClientTest, AVerifiedFounderCannotDeleteItsFirmFromTheClient)
{
    signInAs(QStringLiteral("owner@a.test"));
    EXPECT_EQ(failureText(client().doc(QStringLiteral("companies/") + firmA).deleteDocument()), kDenied);
    EXPECT_EQ(failureText(client().doc(QStringLiteral("global_users/") + ownerA).deleteDocument()), kDenied);
    // A manager still manages: it may switch its staff off.
    EXPECT_EQ(merge(QStringLiteral("global_users/") + clerk, {{"isActive", false}}), QString());
}

// The back end words each user's notifications in the language on the user's record: the user's
// own application sets it, to a language the texts exist in, and nobody else does.
TEST_F(CraftedClientTest, OnlyTheUserSetsItsInterfaceLanguageAndOnlyToOneTheTextsExistIn)
{
    signInAs(QStringLiteral("clerk@a.test"));
    const QString own = QStringLiteral("companies/%1/users/%2").arg(firmA, clerk);
    for (const char *language : {"en", "de", "tr"})
        EXPECT_EQ(merge(own, {{"languageCode", language}}), QString()) << language;
    for (const cloud::Value &refused : {cloud::Value("fr"), cloud::Value("EN"), cloud::Value("en_US"), cloud::Value(""), cloud::Value(1), cloud::Value()})
        EXPECT_EQ(merge(own, {{"languageCode", refused}}), kDenied) << refused.toVariant().toString().toStdString();
    EXPECT_EQ(merge(QStringLiteral("companies/%1/users/%2").arg(firmA, ownerA), {{"languageCode", "en"}}), kDenied);
    QCoro::waitFor(auth()->signOut());

    // A manager edits the clerk but not the clerk's language, nor gives a new user one; the
    // user list's own write-back of the clerk leaves the language alone and goes through.
    signInAs(QStringLiteral("owner@a.test"));
    const QString clerks = QStringLiteral("companies/%1/users/%2").arg(firmA, clerk);
    EXPECT_EQ(merge(clerks, {{"languageCode", "de"}}), kDenied);
    EXPECT_EQ(merge(clerks, AppUser(clerk, "Clerk", "clerk@a.test").withCreateQuotes(true).toFirestore()), QString());
    const cloud::MapValue newcomer = AppUser("newcomer", "Newcomer", "new@a.test").toFirestore();
    cloud::MapValue newcomerWithLanguage = newcomer;
    newcomerWithLanguage[QStringLiteral("languageCode")] = cloud::Value("en");
    const QString newcomers = QStringLiteral("companies/%1/users/newcomer").arg(firmA);
    EXPECT_EQ(failureText(client().doc(newcomers).set(newcomerWithLanguage)), kDenied);
    EXPECT_EQ(failureText(client().doc(newcomers).set(newcomer)), QString());
    EXPECT_EQ(valueOf(store->doc(clerks).get()).get(QStringLiteral("languageCode")).toString(), QStringLiteral("tr"));
}

} // namespace
} // namespace accounts
