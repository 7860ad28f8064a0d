/*
 * Runs the discount-request notifications against a separate server process and checks that their
 * titles follow the language recorded for the recipient. Two sessions are open at once: the
 * fixture's client, signed in as the quoter with the inbox listening, and the founder's session on
 * a back end object of its own. Requests go out on the first and answers on the second, and the
 * results are seen as shown notifications and as entries in the store. The work happens in another
 * process, so the tests poll with waitUntil before they compare.
 */
#include "core/firebase/firebase_service.h"
#include "core/stores/app_settings.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/repositories/firestore_discount_request_repository.h"
#include "tests/features/notifications/notifications_fixture.h"
#include "tests/support/korvaline_server_process.h"

namespace notificationstest {
namespace {

using features::offers::DiscountRequest;
using features::offers::DiscountRequestStatus;
using features::offers::FirestoreDiscountRequestRepository;

// A firm on a real korvaline-server, which runs in Turkish (it never takes a language from
// anyone), and this computer showing English with the quoting user signed in. The founder
// answers on a second computer of the firm, on a connection of its own.
class NotificationLanguageOnAServerTest : public NotificationsFixture {
protected:
    // A server that is unavailable skips the test; one that is available but fails to start fails
    // it. Both macros return from this method alone, so SetUp has to look at the outcome again.
    void chooseBackend(cloud::DeploymentSettings &settings) override
    {
        const testsupport::ServerForClient started =
            testsupport::startServerFor(server, dir.filePath(QStringLiteral("server")), settings);
        if (started.unavailable)
            GTEST_SKIP() << started.failure.toStdString();
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    }

    void SetUp() override
    {
        NotificationsFixture::SetUp();
        // Without this check the set-up would go on to add staff after a skip or a fatal failure.
        // Returning here also leaves savedLocale empty, which tells TearDown that the locale was
        // never changed.
        if (IsSkipped() || HasFatalFailure())
            return;
        quoter = addStaff(firm, QStringLiteral("quoter@firm.test"), {{"createQuotes", true}});
        savedLocale = AppSettings::instance().locale();
        AppSettings::instance().setLocale(QStringLiteral("en"));
    }

    void TearDown() override
    {
        // The founder's session exists only if the test asked for it, and it is closed before the
        // base fixture is taken down.
        if (foundersApp)
            foundersCore->deleteApp(foundersApp->name());
        foundersApp.reset();
        NotificationsFixture::TearDown();
        // The locale is an application-wide setting, so it is put back for the tests that follow.
        if (!savedLocale.isEmpty())
            AppSettings::instance().setLocale(savedLocale);
    }

    // The first call opens the session and signs the founder in; later calls reuse it. A back end
    // object of its own keeps this sign-in from replacing the quoter's on the fixture's client.
    cloud::DocumentStore foundersComputer()
    {
        if (!foundersApp) {
            foundersCore = std::make_shared<cloud::BackEnd>(settings);
            foundersApp = valueOf(foundersCore->initializeApp(cloud::FirebaseOptions::fromDeploymentSettings(settings)));
            valueOf(foundersApp->auth()->signInWithEmailAndPassword(QStringLiteral("founder@firm.test"), QString::fromLatin1(kPassword)));
        }
        return foundersApp->documents();
    }

    QString requestPath(const QString &id) const
    {
        return QStringLiteral("companies/%1/modular_tank/root/discount_requests/%2").arg(firm, id);
    }

    // The signed-in quoting user asks the founder for a discount, as the offer screens write it.
    DiscountRequest ask(const QString &id)
    {
        DiscountRequest request;
        request.id = id;
        request.offerId = QStringLiteral("offer-") + id;
        request.offerNumber = QStringLiteral("T-") + id;
        request.customerTitle = QStringLiteral("Customer A");
        request.requestedByUserId = quoter;
        request.assignedManagerUserId = founder;
        request.reason = QStringLiteral("Large order");
        request.requestedAt = cloud::Timestamp::fromMicrosecondsSinceEpoch(1767261600'000000LL);
        succeed(FirebaseService::instance().firestore().doc(requestPath(id)).set(FirestoreDiscountRequestRepository::encodeRequest(request)));
        return request;
    }

    // Leaves the quoter signed in and listening, so the answer arrives from elsewhere, as between
    // two computers.
    void answerOnFoundersComputer(const DiscountRequest &answered)
    {
        succeed(foundersComputer().doc(requestPath(answered.id)).update(*FirestoreDiscountRequestRepository::encodeLifecyclePatch(answered)));
    }

    QString recordedLanguage(const QString &uid)
    {
        return valueOf(store->doc(QStringLiteral("companies/%1/users/%2").arg(firm, uid)).get()).get(QStringLiteral("languageCode")).toString();
    }

    // A missing entry gives an empty string, so a test can poll this until the server has written
    // the entry.
    QString inboxTitle(const QString &uid, const QString &entryId)
    {
        const cloud::DocumentSnapshot entry =
            valueOf(store->doc(QStringLiteral("companies/%1/users/%2/notification_inbox/%3").arg(firm, uid, entryId)).get());
        return entry.exists() ? entry.get(QStringLiteral("title")).toString() : QString();
    }

    // One day after the request time used in ask.
    static cloud::Timestamp answeredAt() { return cloud::Timestamp::fromMicrosecondsSinceEpoch(1767348000'000000LL); }

    // Members are destroyed in reverse order: the founder's session goes first, then its back end
    // object, and the server process last.
    std::optional<testsupport::KorvalineServerProcess> server;
    std::shared_ptr<cloud::BackEnd> foundersCore;
    std::shared_ptr<cloud::BackEndSession> foundersApp;
    QString quoter, savedLocale;
};

} // namespace

// Two rounds with the same quoter, one in English and one in German, with the founder's Turkish
// notice as the case without a recorded language.
TEST_F(NotificationLanguageOnAServerTest, EachRecipientReadsItsNotificationsInTheLanguageItsComputerShows)
{
    signInAs(QStringLiteral("quoter@firm.test"));
    startInbox();
    ASSERT_TRUE(DesktopNotificationInboxController::instance().isListening());
    // The test never records a language itself, so the application must have done it. The request
    // has to wait for this, or its answer could be titled before the server knows the language.
    ASSERT_TRUE(testsupport::waitUntil([this] { return recordedLanguage(quoter) == QStringLiteral("en"); }));

    const DiscountRequest first = ask(QStringLiteral("r1"));
    answerOnFoundersComputer(first.copyWith(DiscountRequestStatus::completed, answeredAt(), founder));
    // If the notification does not arrive in time, the server's output is printed with the
    // failure.
    ASSERT_TRUE(testsupport::waitUntil([this] { return platform->shown.size() == 1; })) << server->output().toStdString();
    EXPECT_EQ(platform->shown.front().title, QStringLiteral("Your discount request was applied"));
    EXPECT_EQ(inboxTitle(quoter, QStringLiteral("discount_request_completed_r1")), QStringLiteral("Your discount request was applied"));
    // The founder's computer never said which language it shows: the server's own.
    ASSERT_TRUE(testsupport::waitUntil([this] { return !inboxTitle(founder, QStringLiteral("discount_request_created_r1")).isEmpty(); }));
    EXPECT_EQ(inboxTitle(founder, QStringLiteral("discount_request_created_r1")), QStringLiteral("Yeni indirim talebi"));

    // A change of language while signed in reaches the next notification.
    AppSettings::instance().setLocale(QStringLiteral("de"));
    // As in the first round, the new language must have reached the server before the second
    // request is answered.
    ASSERT_TRUE(testsupport::waitUntil([this] { return recordedLanguage(quoter) == QStringLiteral("de"); }));
    const DiscountRequest second = ask(QStringLiteral("r2"));
    answerOnFoundersComputer(second.copyWith(DiscountRequestStatus::rejected, std::nullopt, std::nullopt, answeredAt(), founder,
                                             QStringLiteral("Too low")));
    // The count includes the notification of the first round, so the new one is the second and is
    // read from the back of the list.
    ASSERT_TRUE(testsupport::waitUntil([this] { return platform->shown.size() == 2; })) << server->output().toStdString();
    EXPECT_EQ(platform->shown.back().title, QStringLiteral("Ihre Rabattanfrage wurde abgelehnt"));
}

} // namespace notificationstest
