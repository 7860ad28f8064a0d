// The archive e-mail settings as a client reads and writes them: read defaults, the sending
// test, and the password that goes to the back end and never comes back.

#include "features/offers/backend/offer_archive_email_functions.h"
#include "features/offers/models/offer_archive_email_config.h"
#include "features/offers/services/firestore_offer_archive_email_config_service.h"
#include "features/offers/services/offer_archive_email_service.h"
#include "tests/features/offers/offers_backend_fixture.h"

using namespace features;
using namespace features::offers;

namespace offers {
namespace {

// Feeds hand-made maps straight to fromFirestore, so no store or sign-in is involved, then takes
// one parsed config back through toFirestore to check the writing side as well.
TEST(OfferArchiveEmailConfigTest, ReadsDefaultsAndLenientValues)
{
    // An empty map stands for a document with no fields: reading it must yield usable defaults
    // instead of failing, and with no host and no recipients these defaults cannot send.
    const OfferArchiveEmailConfig empty = OfferArchiveEmailConfig::fromFirestore({});
    EXPECT_FALSE(empty.enabled);
    EXPECT_EQ(empty.smtpPort, 587);
    EXPECT_TRUE(empty.smtpHost.isEmpty());
    EXPECT_TRUE(empty.recipientEmails.isEmpty());
    EXPECT_FALSE(empty.useSsl);
    EXPECT_FALSE(empty.ignoreBadCertificate);

    struct PortCase {
        cloud::Value stored;
        qint64 port;
    };
    // A fraction is cut, not rounded (465.9 gives 465, not 466), and a numeric string may carry
    // blanks around it. What is no number falls back to 587, the same port as for a missing field;
    // true is not taken as 1.
    for (const PortCase &c : {PortCase{qint64(465), 465}, PortCase{465.9, 465}, PortCase{QStringLiteral("2525"), 2525},
                              PortCase{QStringLiteral(" 25 "), 25}, PortCase{QStringLiteral("abc"), 587},
                              PortCase{true, 587}, PortCase{nullptr, 587}}) {
        EXPECT_EQ(OfferArchiveEmailConfig::fromFirestore({{QStringLiteral("smtpPort"), c.stored}}).smtpPort, c.port)
            << c.stored.toDebugString().toStdString();
    }

    // Of the four recipient entries one survives: the first is trimmed, the empty and the blank
    // one are dropped, and the number 42 is skipped instead of being turned into text.
    const OfferArchiveEmailConfig read = OfferArchiveEmailConfig::fromFirestore({
        {QStringLiteral("enabled"), true},
        {QStringLiteral("smtpHost"), QStringLiteral(" mail.example.test ")},
        {QStringLiteral("smtpUsername"), QStringLiteral(" archive ")},
        {QStringLiteral("fromEmail"), QStringLiteral(" offers@example.test ")},
        {QStringLiteral("recipientEmails"),
         cloud::ArrayValue{QStringLiteral("  a@example.test "), QStringLiteral(""), qint64(42), QStringLiteral("   ")}},
    });
    EXPECT_EQ(read.smtpHost, QStringLiteral("mail.example.test"));
    EXPECT_EQ(read.smtpUsername, QStringLiteral("archive"));
    EXPECT_EQ(read.fromEmail, QStringLiteral("offers@example.test"));
    EXPECT_EQ(read.recipientEmails, QStringList{QStringLiteral("a@example.test")});
    // A bare string where a list belongs reads as no recipients; it is not wrapped into a list of
    // one.
    EXPECT_TRUE(OfferArchiveEmailConfig::fromFirestore({{QStringLiteral("recipientEmails"), QStringLiteral("a@example.test")}})
                    .recipientEmails.isEmpty());
    // A password an old document still carries is kept as given (the back end reads it so).
    EXPECT_EQ(OfferArchiveEmailConfig::fromFirestore({{QStringLiteral("smtpPassword"), QStringLiteral(" p w ")}}).smtpPassword,
              QStringLiteral(" p w "));

    // What a client writes never holds a password, however it was typed.
    OfferArchiveEmailConfig typed = read;
    typed.smtpPassword = QStringLiteral("secret");
    const cloud::MapValue written = typed.toFirestore();
    // The exact count catches a field that is added to or lost from the written map, which the
    // check for the one password key below would miss.
    EXPECT_EQ(written.size(), 8u);
    EXPECT_FALSE(written.count(QStringLiteral("smtpPassword")));
    EXPECT_EQ(OfferArchiveEmailConfig::fromFirestore(written).recipientEmails, read.recipientEmails);
}

TEST(OfferArchiveEmailConfigTest, CanSendOnlyWhenEverythingIsThere)
{
    // Starts from a config that can send, so that each case below can break a single condition.
    // The port stays at its default of 587, which is in range.
    OfferArchiveEmailConfig complete;
    complete.enabled = true;
    complete.smtpHost = QStringLiteral("mail.example.test");
    complete.smtpUsername = QStringLiteral("archive");
    // The flag alone satisfies the password condition here; smtpPassword itself stays empty, as it
    // does in a config read back from the back end.
    complete.smtpPasswordSet = true;
    complete.fromEmail = QStringLiteral("offers@example.test");
    complete.recipientEmails = {QStringLiteral("a@example.test")};
    EXPECT_TRUE(complete.canSend());

    struct Case {
        const char *what;
        std::function<void(OfferArchiveEmailConfig &)> change;
        bool canSend;
    };
    // The typed password is a single blank and still counts, because passwords are not trimmed.
    // The four port cases fix the range at 1 to 65535, both ends included.
    const std::vector<Case> cases{
        {"disabled", [](auto &c) { c.enabled = false; }, false},
        {"no host", [](auto &c) { c.smtpHost.clear(); }, false},
        {"no user", [](auto &c) { c.smtpUsername.clear(); }, false},
        {"no password", [](auto &c) { c.smtpPasswordSet = false; }, false},
        {"a typed password", [](auto &c) { c.smtpPasswordSet = false; c.smtpPassword = QStringLiteral(" "); }, true},
        {"no sender", [](auto &c) { c.fromEmail.clear(); }, false},
        {"no recipients", [](auto &c) { c.recipientEmails.clear(); }, false},
        {"port 0", [](auto &c) { c.smtpPort = 0; }, false},
        {"port 65536", [](auto &c) { c.smtpPort = 65536; }, false},
        {"port 1", [](auto &c) { c.smtpPort = 1; }, true},
        {"port 65535", [](auto &c) { c.smtpPort = 65535; }, true},
    };
    for (const Case &c : cases) {
        // Each case changes a fresh copy, so one case's change cannot leak into the next and a
        // failure points at the one condition named by the case.
        OfferArchiveEmailConfig config = complete;
        c.change(config);
        EXPECT_EQ(config.canSend(), c.canSend) << c.what;
    }
}

// Without the back end (local-only mode) nothing is read or sent, and nothing fails.
TEST(OfferArchiveEmailServiceTest, TheLocalOnlyModeSendsNothing)
{
    FirebaseBootstrap::resetForTesting();
    // Stops the test here if a back end is still set up, since the result below would then say
    // nothing about the local-only mode.
    ASSERT_FALSE(FirebaseBootstrap::isInitialized());
    Offer offer;
    offer.id = QStringLiteral("o1");
    EXPECT_EQ(valueOf(OfferArchiveEmailService::instance().sendArchiveEmailIfConfigured(offer, QByteArrayLiteral("%PDF"))),
              std::nullopt);
}

class OfferArchiveEmailConfigServiceTest : public OffersBackendFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the registration below goes through the core, and the
        // service's password calls need those functions to be registered.
        OffersBackendFixture::SetUp();
        cloud::BackEndRegistry backEnd = core->backEnd();
        OfferArchiveEmailFunctions::registerIn(backEnd);
    }

    // Reads the settings document through the store instead of the service under test, so a field
    // that the service leaves out on reading still shows up. A missing document gives an empty
    // map.
    cloud::MapValue stored(const QString &company)
    {
        const cloud::DocumentSnapshot doc =
            valueOf(store->doc(QStringLiteral("companies/%1/offer_archive_config/settings").arg(company)).get());
        return doc.exists() ? doc.data() : cloud::MapValue{};
    }
};

TEST_F(OfferArchiveEmailConfigServiceTest, ThePasswordGoesToTheBackEndAndOnlyWhetherItIsSetComesBack)
{
    signInAs(QStringLiteral("owner@a.test"), firmA);
    const FirestoreOfferArchiveEmailConfigService service;
    // Before the first save there is no config at all, which the caller can tell apart from a
    // config full of defaults.
    EXPECT_EQ(valueOf(service.fetch()), std::nullopt);

    OfferArchiveEmailConfig config;
    config.enabled = true;
    config.smtpHost = QStringLiteral("mail.example.test");
    config.smtpPort = 465;
    config.useSsl = true;
    config.smtpUsername = QStringLiteral("archive");
    // The blanks at both ends make this a password that trimming would alter, and the phrase is
    // distinctive enough to search the stored values for.
    config.smtpPassword = QStringLiteral(" pass with blanks ");
    config.fromEmail = QStringLiteral("offers@example.test");
    config.recipientEmails = {QStringLiteral("a@example.test"), QStringLiteral("b@example.test")};
    succeed(service.save(config));

    const cloud::MapValue document = stored(firmA);
    EXPECT_TRUE(document.at(QStringLiteral("updatedAt")).isTimestamp());
    // Searches the text of each value and not just a smtpPassword key, so a password stored under
    // another name or nested in a value is found too.
    for (const auto &[key, value] : document)
        EXPECT_FALSE(value.toDebugString().contains(QStringLiteral("pass with blanks"))) << key.toStdString();

    std::optional<OfferArchiveEmailConfig> read = valueOf(service.fetch());
    ASSERT_TRUE(read.has_value());
    // The test never set this flag on the config it saved, so a true value here comes from the
    // password having reached the back end.
    EXPECT_TRUE(read->smtpPasswordSet);
    EXPECT_TRUE(read->smtpPassword.isEmpty());
    EXPECT_EQ(read->smtpPort, 465);
    EXPECT_EQ(read->recipientEmails, config.recipientEmails);
    // Holds although smtpPassword is empty, because canSend also accepts the flag.
    EXPECT_TRUE(read->canSend());

    // Saving without typing a password again keeps the stored one.
    read->recipientEmails = {QStringLiteral("c@example.test")};
    // The config saved here came from fetch, so its smtpPassword is empty. Saving must take an
    // empty password as "unchanged"; taking it as "clear" would wipe the password whenever another
    // setting is edited.
    succeed(service.save(*read));
    read = valueOf(service.fetch());
    EXPECT_TRUE(read->smtpPasswordSet);
    EXPECT_EQ(read->recipientEmails, QStringList{QStringLiteral("c@example.test")});

    // The readable part alone never claims a password: only the back end knows.
    EXPECT_FALSE(valueOf(service.fetchReadable())->smtpPasswordSet);

    // A firm without a password reads as one that cannot send.
    QCoro::waitFor(auth()->signOut());
    signInAs(QStringLiteral("owner@b.test"), firmB);
    // Everything else in the config stays complete, so the password is the only thing firm B lacks
    // and the only reason canSend can be false below. It also shows that firm A's password does
    // not count for firm B.
    config.smtpPassword.clear();
    succeed(service.save(config));
    read = valueOf(service.fetch());
    EXPECT_FALSE(read->smtpPasswordSet);
    EXPECT_FALSE(read->canSend());
}

} // namespace
} // namespace offers
