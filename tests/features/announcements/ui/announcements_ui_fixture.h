/*
 * Sets up a firm with users on the test back end and shows the announcement pages in a window, for
 * UI tests to derive from. SetUp registers the back end's time function and creates the accounts,
 * whose ids are kept in members that the path and storing helpers use. A test then stores
 * announcements, signs in and opens a page; the open helpers start the page's coroutine and poll
 * until the page can be found. TearDown undoes the state shared by the whole process: users,
 * theme, language and clock.
 */
#pragma once

#include "cloud/documents/timestamp.h"
#include "core/localization/label_translation.h"
#include "core/utils/app_clock.h"
#include "core/utils/detached_task.h"
#include "features/announcements/pages/announcement_detail_page.h"
#include "features/announcements/pages/announcements_page.h"
#include "features/notifications/backend/back_end_time_functions.h"
#include "features/settings/controllers/users_controller.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/accounts_fixture.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>

using namespace features;
using namespace features::announcements;

namespace announcements_tests {

using namespace accounts;

// A firm on the real back end with its founder (root), a manager and two clerks, the
// announcement pages shown in a window with a navigator, in English. Announcements the back end
// has finished are stored as the operator would, so each test starts from the state it needs.
class AnnouncementsUiFixture : public AccountsFixture {
protected:
    // The base class goes first, because core and store are used below. The firm must exist before
    // staff are added, and the staff before they are renamed.
    void SetUp() override
    {
        AccountsFixture::SetUp();
        // The page asks the back end for its time, as it does in the application.
        notifications::BackEndTimeFunctions::registerIn(*core->functionRegistry());
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        std::tie(firm, owner) = registerFirm(QStringLiteral("owner@firm.test"));
        manager = addStaff(firm, QStringLiteral("manager@firm.test"), {{QStringLiteral("isManager"), true}});
        clerk = addStaff(firm, QStringLiteral("clerk@firm.test"), {{QStringLiteral("createQuotes"), true}});
        // This clerk gets no permissions at all and serves as a recipient other than the signed-in
        // one.
        other = addStaff(firm, QStringLiteral("other@firm.test"));
        // The tests compare against these names; the manager's also appears as the sender in
        // storeAnnouncement, so both places must agree.
        rename(manager, QStringLiteral("Mert Yılmaz"));
        rename(clerk, QStringLiteral("Ceren Aksoy"));
    }

    void TearDown() override
    {
        // The window goes first, so that no page is left to react while the users, the theme and
        // the language are reset.
        window.reset();
        // The controller is a single shared instance, so users loaded for this firm would
        // otherwise still be there in the next test. The reset is a coroutine and is waited for
        // before the base class tears down.
        QCoro::waitFor(features::settings::UsersController::instance().reset());
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        AccountsFixture::TearDown();
        // Removes a clock a test may have installed. It comes last, so the steps above still run
        // on the clock the test used.
        AppClock::setInstanceForTesting(nullptr);
    }

    // A failed assertion here ends only this helper; the calling test goes on, with the failure
    // recorded.
    void signIn(const QString &email)
    {
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        ASSERT_TRUE(controller().isSignedIn());
    }

    // The path is built from the firm member, so this works only once the firm has been
    // registered.
    void rename(const QString &uid, const QString &name)
    {
        succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firm, uid)).update({{QStringLiteral("name"), name}}));
    }

    // A fresh window whose first page is a plain host, from which pages are opened.
    void showHost(QSize size = QSize(900, 1400))
    {
        // The old window is gone before the new one is built, so two never exist at once. Do not
        // use a page pointer from an earlier window after this call.
        window.reset();
        host = new QWidget;
        window = std::make_unique<NavigatorWindow>(host, size);
    }

    // Starts from a fresh window each time. The result is what the last poll found: null if the
    // page did not appear, so callers that depend on it should check.
    AnnouncementsPage *openAnnouncements(QSize size = QSize(900, 1400))
    {
        showHost(size);
        // The coroutine is started without waiting for it, because the event loop has to run for
        // the page to appear; the polling below does that.
        DetachedTask::start(AnnouncementsPage::open(host));
        AnnouncementsPage *page = nullptr;
        // The page is found before its data is there, so the wait also asks for loading to be
        // over.
        testsupport::waitUntil([&] { return (page = window->find<AnnouncementsPage>()) && !page->isLoading(); });
        return page;
    }

    // Unlike openAnnouncements, this keeps a window that is already open and waits only until the
    // page exists, not until its content has loaded.
    AnnouncementDetailPage *openDetail(const QString &id, std::optional<CompanyAnnouncement> given = std::nullopt)
    {
        if (!window)
            showHost();
        DetachedTask::start(AnnouncementDetailPage::open(host, id, std::move(given)));
        AnnouncementDetailPage *page = nullptr;
        testsupport::waitUntil([&] { return (page = window->find<AnnouncementDetailPage>()) != nullptr; });
        return page;
    }

    // Tests fill this with designated initialisers, which C++ requires in the order of
    // declaration, so moving a field can break their calls. Fields left out keep the defaults
    // below.
    struct Stored {
        QString id;
        QString title = QStringLiteral("Stock count on Friday");
        QString body = QStringLiteral("Please finish the panel stock count before noon.");
        QString status = QStringLiteral("sent");
        QStringList recipients;
        // Left at 0, the announcement dates from 1970, so a test in which order or cooldown
        // matters must set it.
        qint64 createdAtMs = 0;
        // Without a value the sentAt field is left out of the document altogether.
        std::optional<qint64> sentAtMs;
        // The default audience is everyone; the two lists are stored as explicit nulls. A test
        // that replaces this must give the whole map.
        cloud::MapValue targeting = {{QStringLiteral("mode"), QStringLiteral("all")},
                                     {QStringLiteral("userIds"), nullptr},
                                     {QStringLiteral("permissions"), nullptr}};
        int delivered = 0;
        int failed = 0;
        QStringList skippedNoToken;
        std::optional<QString> failureReason;
    };

    // Writes an announcement as the back end leaves it once finished.
    void storeAnnouncement(const Stored &a)
    {
        // The string lists are copied into back-end arrays element by element. The counts below
        // come from the same lists, so an array and its count cannot disagree.
        cloud::ArrayValue recipients;
        for (const QString &uid : a.recipients)
            recipients.push_back(uid);
        cloud::ArrayValue skipped;
        for (const QString &uid : a.skippedNoToken)
            skipped.push_back(uid);
        cloud::MapValue data = {
            {QStringLiteral("id"), a.id},
            {QStringLiteral("title"), a.title},
            {QStringLiteral("body"), a.body},
            {QStringLiteral("status"), a.status},
            {QStringLiteral("sentByUserId"), manager},
            {QStringLiteral("sentByDisplayName"), QStringLiteral("Mert Yılmaz")},
            {QStringLiteral("createdAt"), cloud::Timestamp::fromMillisecondsSinceEpoch(a.createdAtMs)},
            {QStringLiteral("targeting"), a.targeting},
            {QStringLiteral("schemaVersion"), 1},
            {QStringLiteral("resolvedRecipientUids"), recipients},
            {QStringLiteral("resolvedRecipientCount"), int(a.recipients.size())},
            {QStringLiteral("skippedNoTokenCount"), int(a.skippedNoToken.size())},
            {QStringLiteral("skippedNoTokenUserIds"), skipped},
            {QStringLiteral("deliveredDeviceCount"), a.delivered},
            {QStringLiteral("failedDeviceCount"), a.failed},
        };
        // The optional fields are added only when given, so a failed announcement can be stored
        // with no sending time and a sent one with no reason.
        if (a.sentAtMs)
            data[QStringLiteral("sentAt")] = cloud::Timestamp::fromMillisecondsSinceEpoch(*a.sentAtMs);
        if (a.failureReason)
            data[QStringLiteral("failureReason")] = *a.failureReason;
        succeed(store->doc(announcementPath(a.id)).set(data));
    }

    QString announcementPath(const QString &id) const
    {
        return QStringLiteral("companies/%1/announcements/%2").arg(firm, id);
    }
    // Receipts lie under the reader's own user document and carry the announcement's id, so there
    // is at most one for each user and announcement.
    QString receiptPath(const QString &uid, const QString &id) const
    {
        return QStringLiteral("companies/%1/users/%2/announcement_reads/%3").arg(firm, uid, id);
    }
    bool receiptExists(const QString &uid, const QString &id)
    {
        return valueOf(store->doc(receiptPath(uid, id)).get()).exists();
    }

    // A moment some minutes before this computer's clock.
    static qint64 minutesAgoMs(double minutes)
    {
        // The clock is the current AppClock, so after a test installs a ManualClock this counts
        // from that one. Fractions of a minute work: 4.5 gives 270'000 ms.
        return AppClock::instance().nowMicroseconds() / 1000 - qint64(minutes * 60'000);
    }
    // A moment some minutes before the page's clock (the back end's time as the page sees it).
    static qint64 minutesBeforeMs(const AnnouncementsPage *page, double minutes)
    {
        // Negative minutes give a moment in the future. The page must be open already, as its
        // clock can differ from AppClock.
        return page->now().toMSecsSinceEpoch() - qint64(minutes * 60'000);
    }

    // The texts of the labels with `name` under `root`, in their order on screen.
    static QStringList labelTexts(QWidget *root, const QString &name)
    {
        QList<QLabel *> labels = root->findChildren<QLabel *>(name);
        // Hidden labels are dropped. Visibility is taken relative to the window, so it does not
        // matter whether the window is shown.
        labels.erase(std::remove_if(labels.begin(), labels.end(), [](QLabel *l) { return !l->isVisibleTo(l->window()); }),
                     labels.end());
        // The child order need not match the layout, so labels are sorted by height within root.
        // Labels at the same height have no fixed order between them.
        std::sort(labels.begin(), labels.end(), [root](QLabel *a, QLabel *b) {
            return a->mapTo(root, QPoint()).y() < b->mapTo(root, QPoint()).y();
        });
        QStringList texts;
        for (QLabel *label : labels)
            texts << label->text();
        return texts;
    }

    // The firm's id and the ids of its four users, filled by SetUp. They differ from run to run as
    // far as tests are concerned, so use these and not literal ids.
    QString firm, owner, manager, clerk, other;
    // The page opened first in the current window, from which others are opened; null until
    // showHost has run and not to be used once that window is gone.
    QWidget *host = nullptr;
    std::unique_ptr<NavigatorWindow> window;
};

} // namespace announcements_tests
