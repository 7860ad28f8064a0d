#include "cloud/documents/field_value.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "features/announcements/backend/announcement_delivery_functions.h"
#include "features/announcements/domain/company_announcement.h"
#include "tests/features/auth/accounts_fixture.h"
#include "tests/support/korvaline_server_process.h"

using namespace features::announcements;

namespace accounts {
namespace {

// Two firms on a real korvaline-server that the test kills with SIGKILL: each founder announces
// to one staff member. The delivery runs in the server, from the trigger outbox in its file.
class AnnouncementOnAKilledServerTest : public AccountsFixture {
protected:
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
        AccountsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::tie(firm, founder) = registerFirm(QStringLiteral("owner@firm.test"));
        recipient = addStaff(firm, QStringLiteral("ada@firm.test"));
        std::tie(otherFirm, otherFounder) = registerFirm(QStringLiteral("owner@other.test"));
        otherRecipient = addStaff(otherFirm, QStringLiteral("bob@other.test"));
    }

    static cloud::MapValue announcement(const QString &id, const QString &sender, const QString &to)
    {
        const CompanyAnnouncement record(id, QStringLiteral("Holiday"), QStringLiteral("Closed on Friday"), sender, QStringLiteral("Owner"),
                                         QDateTime::currentDateTimeUtc(), AnnouncementTargeting::users({to}));
        cloud::MapValue data = record.toCreateFirestore(QDateTime::currentDateTimeUtc());
        data[QStringLiteral("createdAt")] = cloud::FieldValue::serverTimestamp();
        return data;
    }

    QString status(const QString &company, const QString &id)
    {
        return valueOf(store->doc(QStringLiteral("companies/%1/announcements/%2").arg(company, id)).get()).get(QStringLiteral("status")).toString();
    }

    QStringList inbox(const QString &company, const QString &uid)
    {
        QStringList ids;
        for (const cloud::DocumentSnapshot &doc :
             valueOf(store->collection(QStringLiteral("companies/%1/users/%2/notification_inbox").arg(company, uid)).get()).docs())
            ids << doc.id();
        return ids;
    }

    std::optional<testsupport::KorvalineServerProcess> server;
    QString firm, founder, recipient, otherFirm, otherFounder, otherRecipient;
};

} // namespace

TEST_F(AnnouncementOnAKilledServerTest, AnAnnouncementWrittenJustBeforeAKillIsDeliveredOnceAfterTheRestart)
{
    // Through the server, killed the moment it acknowledged the write: the run may have
    // finished, been cut short or not have started.
    valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword)));
    succeed(core->app()->documents().doc(QStringLiteral("companies/%1/announcements/a1").arg(firm)).set(announcement(QStringLiteral("a1"), founder, recipient)));
    server->kill();
    ASSERT_TRUE(server->start()) << server->error().toStdString();

    // Committed with its run in the outbox by a server that died before the run started: what
    // the server's own commit leaves, written into its file while it is down.
    server->kill();
    {
        cloud::SqliteDocumentEngine engine(server->databasePath());
        cloud::Mutation write;
        write.path = cloud::ResourcePath::document(QStringLiteral("companies/%1/announcements/a2").arg(otherFirm));
        write.data = announcement(QStringLiteral("a2"), otherFounder, otherRecipient);
        engine.commit({write}, otherFounder, [this](cloud::DocumentEngine::CommitView &view) {
            cloud::DocumentEngine::OutboxEntry entry;
            entry.trigger = AnnouncementDeliveryFunctions::kCompleteAnnouncement;
            entry.path = view.writes().front().path;
            entry.after = view.writes().front().after->fields;
            entry.createdBy = otherFounder;
            entry.writtenBy = otherFounder;
            view.enqueue(entry);
        });
    }
    ASSERT_TRUE(server->start()) << server->error().toStdString();

    cloud::SqliteDocumentEngine outbox(server->databasePath());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return outbox.pendingWork().empty() && status(firm, QStringLiteral("a1")) == QStringLiteral("sent")
               && status(otherFirm, QStringLiteral("a2")) == QStringLiteral("sent");
    })) << server->output().toStdString();
    // Another restart finds nothing left to do.
    server->kill();
    ASSERT_TRUE(server->start()) << server->error().toStdString();
    EXPECT_TRUE(outbox.pendingWork().empty());

    EXPECT_EQ(inbox(firm, recipient), QStringList{QStringLiteral("announcement_a1")});
    EXPECT_EQ(inbox(otherFirm, otherRecipient), QStringList{QStringLiteral("announcement_a2")});
    EXPECT_TRUE(inbox(firm, founder).isEmpty());
}

} // namespace accounts
