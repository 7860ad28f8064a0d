#include "tests/features/offers/offers_backend_fixture.h"

namespace offers {
namespace {

const QString kDenied = QStringLiteral("permission-denied");

// The back end's rules for the offer PDF's company profile, the archive e-mail settings and the
// back end's own secrets, driven by a client that skips the application.
class OfferSettingsRulesTest : public OffersBackendFixture {
protected:
    void SetUp() override
    {
        OffersBackendFixture::SetUp();
        succeed(store->doc(path(firmA, "offer_company_profile/settings")).set({{"companyName", "Firm A"}}));
        succeed(store->doc(path(firmA, "offer_archive_config/settings"))
                    .set({{"enabled", true}, {"smtpHost", "mail.a.test"}, {"smtpPasswordSet", true}}));
        succeed(store->doc(path(firmA, "offer_archive_secrets/settings")).set({{"smtpPasswordSealed", "c2VhbGVk"}}));
        succeed(store->doc(path(firmA, "modular_tank/root/offer_archive_sends/o1")).set({{"state", "sent"}}));
    }

    static QString path(const QString &company, const char *rest) { return QStringLiteral("companies/%1/%2").arg(company, QLatin1String(rest)); }
    void signIn(const QString &email) { valueOf(auth()->signInWithEmailAndPassword(email, QString::fromLatin1(kPassword))); }
    QString read(const QString &p) { return failureText(client().doc(p).get()); }
    QString list(const QString &collection) { return failureText(client().collection(collection).get()); }
    QString write(const QString &p, const cloud::MapValue &data) { return failureText(client().doc(p).set(data, cloud::SetOptions::merge())); }
    QString remove(const QString &p) { return failureText(client().doc(p).deleteDocument()); }
};

TEST_F(OfferSettingsRulesTest, StaffReadTheProfileButNeitherTheSettingsNorTheSecrets)
{
    signIn(QStringLiteral("staff@a.test"));
    EXPECT_EQ(read(path(firmA, "offer_company_profile/settings")), QString());
    EXPECT_EQ(write(path(firmA, "offer_company_profile/settings"), {{"companyName", "Mine"}}), kDenied);
    EXPECT_EQ(read(path(firmA, "offer_archive_config/settings")), kDenied);
    EXPECT_EQ(list(path(firmA, "offer_archive_config")), kDenied);
    EXPECT_EQ(write(path(firmA, "offer_archive_config/settings"), {{"recipientEmails", cloud::ArrayValue{"me@x.test"}}}), kDenied);
    EXPECT_EQ(read(path(firmA, "offer_archive_secrets/settings")), kDenied);
    EXPECT_EQ(list(path(firmA, "offer_archive_secrets")), kDenied);
    EXPECT_EQ(write(path(firmA, "offer_archive_secrets/settings"), {{"smtpPasswordSealed", "x"}}), kDenied);
    EXPECT_EQ(remove(path(firmA, "modular_tank/root/offer_archive_sends/o1")), kDenied);
    // Another firm's profile is out of reach too.
    EXPECT_EQ(read(path(firmB, "offer_company_profile/settings")), kDenied);
}

TEST_F(OfferSettingsRulesTest, ManagersAndTheRootEditTheSettingsButNeverTheSecretsOrThePasswordFlag)
{
    signIn(QStringLiteral("owner@a.test"));
    EXPECT_EQ(read(path(firmA, "offer_archive_config/settings")), QString());
    EXPECT_EQ(write(path(firmA, "offer_archive_config/settings"), {{"smtpPort", 465}, {"smtpPassword", ""}}), QString());
    EXPECT_EQ(write(path(firmA, "offer_company_profile/settings"), {{"companyName", "Firm A Ltd"}}), QString());
    // The password never stands in the readable settings, and only the back end says it is set.
    EXPECT_EQ(write(path(firmA, "offer_archive_config/settings"), {{"smtpPassword", "clear text"}}), kDenied);
    EXPECT_EQ(write(path(firmA, "offer_archive_config/settings"), {{"smtpPasswordSet", false}}), kDenied);
    // Not even the root reads or writes the back end's secrets and claims.
    EXPECT_EQ(read(path(firmA, "offer_archive_secrets/settings")), kDenied);
    EXPECT_EQ(write(path(firmA, "offer_archive_secrets/settings"), {{"smtpPasswordSealed", "x"}}), kDenied);
    EXPECT_EQ(read(path(firmA, "modular_tank/root/offer_archive_sends/o1")), kDenied);
    EXPECT_EQ(write(path(firmA, "modular_tank/root/offer_archive_sends/o2"), {{"state", "sent"}}), kDenied);
    // A manager who is not the root edits them as well.
    succeed(auth()->signOut());
    addStaff(firmA, QStringLiteral("manager@a.test"), {{"isManager", true}});
    signIn(QStringLiteral("manager@a.test"));
    EXPECT_EQ(read(path(firmA, "offer_archive_config/settings")), QString());
    EXPECT_EQ(write(path(firmA, "offer_archive_config/settings"), {{"enabled", false}}), QString());
    EXPECT_EQ(read(path(firmA, "offer_archive_secrets/settings")), kDenied);
    // Another firm's root has no say in firm A's settings.
    succeed(auth()->signOut());
    signIn(QStringLiteral("owner@b.test"));
    EXPECT_EQ(read(path(firmA, "offer_archive_config/settings")), kDenied);
    EXPECT_EQ(write(path(firmA, "offer_company_profile/settings"), {{"companyName", "Taken"}}), kDenied);
}

} // namespace
} // namespace offers
