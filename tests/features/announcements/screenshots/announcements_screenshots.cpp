#include "features/announcements/widgets/announcement_detail_admin_stats.h"
#include "features/announcements/widgets/announcement_compose_form.h"
#include "features/announcements/widgets/announcement_list_row.h"
#include "features/announcements/controllers/announcement_compose_controller.h"
#include "tests/features/announcements/ui/announcements_ui_fixture.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>

using namespace announcements_tests;

// The announcement pages, for the documentation's screenshots.
class AnnouncementsScreenshots : public AnnouncementsUiFixture {
protected:
    void save(QWidget *widget, const QString &name)
    {
        // The route's slide settles first.
        testsupport::waitUntil([] { return false; }, 500);
        widget->window()->grab().save(QDir(dir_).filePath(name + QStringLiteral(".png")));
    }

    void storeHistory()
    {
        storeAnnouncement({.id = "s1", .title = "Stock count on Friday",
                           .body = "Please finish the panel stock count in the warehouse before noon on Friday, and "
                                   "report missing sealing strips to the production desk.",
                           .status = "partial", .recipients = {clerk, other}, .createdAtMs = minutesAgoMs(26 * 60),
                           .sentAtMs = minutesAgoMs(26 * 60 - 1), .delivered = 1, .skippedNoToken = {other}});
        storeAnnouncement({.id = "s2", .title = "New galvanised panel prices",
                           .body = "The price list for galvanised panels changes on Monday.", .recipients = {clerk},
                           .createdAtMs = minutesAgoMs(3 * 60), .sentAtMs = minutesAgoMs(3 * 60 - 1),
                           .targeting = {{QStringLiteral("mode"), QStringLiteral("permissions")},
                                         {QStringLiteral("userIds"), nullptr},
                                         {QStringLiteral("permissions"), cloud::ArrayValue{QStringLiteral("createQuotes")}}},
                           .delivered = 1});
        storeAnnouncement({.id = "s3", .title = "Site visit in Izmir", .body = "Refused by the cooldown.",
                           .status = "failed", .createdAtMs = minutesAgoMs(2 * 60),
                           .failureReason = QStringLiteral("send_interval_not_elapsed")});
    }

    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(AnnouncementsScreenshots, Capture)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    storeHistory();
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");

        signIn(QStringLiteral("manager@firm.test"));
        AnnouncementsPage *page = openAnnouncements(QSize(900, 1900));
        page->compose().setTitle(QStringLiteral("Warehouse closed on Saturday"));
        page->compose().setBody(QStringLiteral("The warehouse stays closed on Saturday for the inventory."));
        page->compose().setTargetingMode(AnnouncementTargetingMode::permissions);
        page->compose().togglePermission(QStringLiteral("createQuotes"));
        save(page, QStringLiteral("announcements-manager-") + theme);

        showHost(QSize(900, 1100));
        AnnouncementDetailPage *detail = openDetail(QStringLiteral("s1"));
        testsupport::waitUntil([&] { return detail->findChild<AnnouncementDetailAdminStats *>() != nullptr
                                            && detail->namesById().contains(other); });
        detail->findChild<AnnouncementDetailAdminStats *>()->toggleExpanded();
        save(detail, QStringLiteral("announcement-detail-manager-") + theme);
        window.reset();
        succeed(controller().signOut());

        signIn(QStringLiteral("clerk@firm.test"));
        succeed(store->doc(receiptPath(clerk, "s1")).set({{QStringLiteral("announcementId"), QStringLiteral("s1")}}));
        AnnouncementsPage *inbox = openAnnouncements(QSize(900, 800));
        testsupport::waitUntil([&] { return inbox->findChildren<AnnouncementListRow *>().size() == 2; });
        save(inbox, QStringLiteral("announcements-staff-") + theme);
        window.reset();
        succeed(store->doc(receiptPath(clerk, "s1")).deleteDocument());
        succeed(controller().signOut());
    }
    window.reset();
}
