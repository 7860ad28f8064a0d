#include "features/announcements/widgets/announcement_detail_admin_stats.h"
#include "features/announcements/widgets/announcement_detail_meta_row.h"
#include "features/announcements/widgets/announcement_list_empty_text.h"
#include "features/announcements/widgets/announcement_unread_badge.h"
#include "tests/features/announcements/ui/announcements_ui_fixture.h"

using namespace announcements_tests;

namespace {

class AnnouncementDetailPageTest : public AnnouncementsUiFixture {
protected:
    static QString message(QWidget *page)
    {
        auto *text = page->findChild<AnnouncementListEmptyText *>();
        return text && text->isVisibleTo(page->window()) ? text->key() : QString();
    }
    static QStringList metaRows(QWidget *root)
    {
        QList<AnnouncementDetailMetaRow *> rows = root->findChildren<AnnouncementDetailMetaRow *>();
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](QWidget *w) { return !w->isVisibleTo(w->window()); }),
                   rows.end());
        std::sort(rows.begin(), rows.end(), [root](QWidget *a, QWidget *b) {
            return a->mapTo(root, QPoint()).y() < b->mapTo(root, QPoint()).y();
        });
        QStringList out;
        for (AnnouncementDetailMetaRow *row : rows)
            out << row->labelText() + QStringLiteral(" = ") + row->valueText();
        return out;
    }
    static CompanyAnnouncement given(const QString &id, const QString &title)
    {
        return CompanyAnnouncement(id, title, QStringLiteral("Body"), QString(), QStringLiteral("Mert"), std::nullopt,
                                   AnnouncementTargeting::everyone());
    }
};

} // namespace

TEST_F(AnnouncementDetailPageTest, ManagerSeesStatusAndDeliveryFiguresWithSkippedRecipientsByName)
{
    const QString unknown = QStringLiteral("uid-not-in-firm");
    rename(other, QStringLiteral("  "));
    storeAnnouncement({.id = "a", .status = "partial", .recipients = {clerk, other, unknown}, .createdAtMs = minutesAgoMs(10),
                       .sentAtMs = minutesAgoMs(9), .delivered = 3, .failed = 1, .skippedNoToken = {clerk, other, unknown}});
    storeAnnouncement({.id = "b", .recipients = {clerk}, .createdAtMs = minutesAgoMs(10), .sentAtMs = minutesAgoMs(9),
                       .delivered = 1});
    signIn(QStringLiteral("manager@firm.test"));

    AnnouncementDetailPage *page = openDetail(QStringLiteral("a"));
    const QStringList expectedRows({
        "Status = Partially delivered",
        "Audience = All users · 3 recipients",
        "Recipients = 3",
        "Sent = Delivered to 3 devices",
        "Recipients without a registered device = 3 users (no registered device)",
        "Failed = Failed on 1 device",
    });
    // The rows fill in once the document has arrived, which may be a turn after the card.
    EXPECT_TRUE(testsupport::waitUntil([&] { return metaRows(page) == expectedRows; }))
        << metaRows(page).join(", ").toStdString();
    // The manager is not a recipient: no receipt.
    EXPECT_FALSE(page->hasMarkedRead());

    // Expanded, the skipped users are named: by name, by e-mail when the name is blank, by id
    // when the user is unknown.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->namesById().contains(clerk); }));
    auto *stats = page->findChild<AnnouncementDetailAdminStats *>();
    stats->toggleExpanded();
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return labelTexts(page, QStringLiteral("announcementNoTokenRecipient"))
               == QStringList({"Ceren Aksoy", "other@firm.test", unknown});
    })) << labelTexts(page, QStringLiteral("announcementNoTokenRecipient")).join(", ").toStdString();

    // Nothing skipped and nothing failed: three rows only.
    window.reset();
    AnnouncementDetailPage *plain = openDetail(QStringLiteral("b"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return plain->findChild<AnnouncementDetailAdminStats *>() != nullptr; }));
    const QStringList plainRows({"Audience = All users · 1 recipient", "Recipients = 1", "Sent = Delivered to 1 device"});
    EXPECT_TRUE(testsupport::waitUntil([&] { return metaRows(plain->findChild<AnnouncementDetailAdminStats *>()) == plainRows; }))
        << metaRows(plain->findChild<AnnouncementDetailAdminStats *>()).join(", ").toStdString();
}

TEST_F(AnnouncementDetailPageTest, RecipientWritesOneReceiptAndSeesNoFigures)
{
    storeAnnouncement({.id = "a", .title = "For the clerk", .recipients = {clerk}, .createdAtMs = minutesAgoMs(10),
                       .sentAtMs = minutesAgoMs(9), .delivered = 1});
    signIn(QStringLiteral("clerk@firm.test"));

    // Opened from a notification: nothing to show until the document arrives.
    AnnouncementDetailPage *page = openDetail(QStringLiteral("a"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return labelTexts(page, "announcementDetailTitle") == QStringList{"For the clerk"}; }));
    EXPECT_EQ(page->findChild<AnnouncementDetailAdminStats *>(), nullptr);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("announcementDetailStatus")), nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return receiptExists(clerk, "a"); }));
    EXPECT_TRUE(page->hasMarkedRead());
}

TEST_F(AnnouncementDetailPageTest, NonRecipientIsRefusedAndMissingDocumentsFallBack)
{
    storeAnnouncement({.id = "a", .recipients = {clerk}, .createdAtMs = minutesAgoMs(10), .sentAtMs = minutesAgoMs(9)});
    signIn(QStringLiteral("other@firm.test"));

    // Given the announcement, the refusal is decided at once, before the back end answers.
    AnnouncementDetailPage *refused = openDetail(QStringLiteral("a"), given(QStringLiteral("a"), QStringLiteral("Hidden")));
    EXPECT_EQ(message(refused), QStringLiteral("announcement_access_denied"));
    EXPECT_FALSE(refused->hasMarkedRead());
    EXPECT_FALSE(receiptExists(other, "a"));

    // A document that does not exist: the given announcement stays; without one, "not found".
    window.reset();
    const CompanyAnnouncement mine = given(QStringLiteral("gone"), QStringLiteral("Kept")).withResolvedRecipientUids({other});
    AnnouncementDetailPage *kept = openDetail(QStringLiteral("gone"), mine);
    EXPECT_EQ(labelTexts(kept, "announcementDetailTitle"), QStringList{"Kept"});
    window.reset();
    AnnouncementDetailPage *missing = openDetail(QStringLiteral("gone"));
    EXPECT_EQ(message(missing), QStringLiteral("announcement_not_found"));
}

TEST_F(AnnouncementDetailPageTest, BadgeCountsUnreadInboxAnnouncementsAndClearsWhenOpened)
{
    storeAnnouncement({.id = "a", .recipients = {clerk}, .createdAtMs = minutesAgoMs(10), .sentAtMs = minutesAgoMs(9)});
    // Neither a failed announcement that lists the clerk nor one for someone else counts.
    storeAnnouncement({.id = "f", .status = "failed", .recipients = {clerk}, .createdAtMs = minutesAgoMs(8)});
    storeAnnouncement({.id = "o", .recipients = {other}, .createdAtMs = minutesAgoMs(7), .sentAtMs = minutesAgoMs(7)});
    signIn(QStringLiteral("clerk@firm.test"));
    showHost();
    auto *badge = new AnnouncementUnreadBadge(host);
    badge->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return badge->text() == QStringLiteral("1"); })) << badge->text().toStdString();

    openDetail(QStringLiteral("a"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return badge->text().isEmpty(); }));
}
