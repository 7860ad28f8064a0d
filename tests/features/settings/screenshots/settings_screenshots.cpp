/*
 * Pictures of the settings pages are taken in the light and the dark theme and written as PNG
 * files to a directory named by an environment variable. Documents and page factories are set up
 * first where a page needs them. Then each theme pass sets the theme, builds a fresh window, waits
 * until the page is ready and grabs it. The theme comes before the window so that the widgets are
 * created in it. Theme and factories are process-wide, so a pass relies on nothing an earlier test
 * left in the theme scope, and the home test clears its factories.
 */
#include "common/selection/app_switch.h"
#include "common/selection/app_switch_row.h"
#include "common/widgets/app_loading_secondary_button.h"
#include "app/user_admin_widgets.h"
#include "features/announcements/widgets/announcement_unread_badge.h"
#include "features/settings/pages/about_page.h"
#include "features/settings/pages/offer_company_profile_page.h"
#include "features/settings/pages/settings_page.h"
#include "features/settings/utils/user_admin_widget_hooks.h"
#include "tests/features/settings/settings_ui_fixture.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/app_font_loader.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

using namespace settings_tests;

namespace {

// A two-part logo as a firm would have one: a coloured mark and a word beside it.
QString logoBase64(QColor mark, const QString &word)
{
    // The canvas is 480 × 216. The mark spans x 24 to 144 and y 48 to 168, which centres it
    // vertically, and the word starts 24 pixels to its right, at 168.
    QImage image(480, 216, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(mark);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(24, 48, 120, 120), 24, 24);
    p.setPen(QColor(40, 40, 48));
    QFont font = p.font();
    font.setPixelSize(56);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(168, 0, 300, 216), Qt::AlignVCenter | Qt::AlignLeft, word);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// The firm's settings pages, for the documentation's screenshots.
class SettingsScreenshots : public SettingsUiFixture {
protected:
    // The old window goes first and host is cleared with it, so nothing points into the closed
    // one. showHost() then sets up the new window, and only after that can the navigator be
    // resized. Page must have a saveButton() that is null until the page has loaded.
    template <class Page>
    Page *openSettled(QSize size)
    {
        window.reset();
        host = nullptr;
        showHost();
        window->navigator->resize(size);
        auto *page = openPage<Page>();
        EXPECT_TRUE(testsupport::waitUntil([page] { return page->saveButton() != nullptr; }));
        return page;
    }

    void save(QWidget *widget, const QString &name)
    {
        // The route's slide and the fields' focus rings settle first.
        testsupport::waitUntil([] { return false; }, 500);
        // The condition above never holds, so the wait runs its full 500 milliseconds. The grab
        // takes the whole top-level window and not just the widget handed in.
        widget->window()->grab().save(QDir(dir_).filePath(name + QStringLiteral(".png")));
    }

    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(SettingsScreenshots, Capture)
{
    // Without the directory the paths would be relative and the pictures would land in the working
    // directory, so the test stops here.
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    succeed(store->doc(archivePath())
                .set({{QStringLiteral("enabled"), true},
                      {QStringLiteral("smtpHost"), QStringLiteral("mail.demirtas-tank.test")},
                      {QStringLiteral("smtpPort"), 587},
                      {QStringLiteral("smtpUsername"), QStringLiteral("arsiv@demirtas-tank.test")},
                      {QStringLiteral("fromEmail"), QStringLiteral("arsiv@demirtas-tank.test")},
                      {QStringLiteral("useSsl"), false},
                      {QStringLiteral("ignoreBadCertificate"), true},
                      {QStringLiteral("recipientEmails"),
                       cloud::ArrayValue{QStringLiteral("muhasebe@demirtas-tank.test"), QStringLiteral("teklif-arsivi@demirtas-tank.test")}}}));
    heldPassword = QStringLiteral("held");
    succeed(store->doc(profilePath())
                .set({{QStringLiteral("companyName"), QStringLiteral("Demirtaş Tank Sanayi ve Ticaret A.Ş.")},
                      {QStringLiteral("address"), QStringLiteral("Atatürk Organize Sanayi Bölgesi 10003 Sk. No 12, Çiğli / İzmir")},
                      {QStringLiteral("phone"), QStringLiteral("+90 232 555 01 02")},
                      {QStringLiteral("contactLine"), QStringLiteral("info@demirtas-tank.test · www.demirtas-tank.test")},
                      {QStringLiteral("taxOfficeInfo"), QStringLiteral("Karşıyaka VD 1234567890")},
                      {QStringLiteral("jurisdictionCity"), QStringLiteral("İzmir")},
                      {QStringLiteral("leftLogoBase64"), logoBase64(QColor(0, 122, 204), QStringLiteral("Demirtaş"))}}));
    signIn(QStringLiteral("owner@firm.test"));

    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        OfferArchiveEmailPage *archive = openSettled<OfferArchiveEmailPage>(QSize(900, 1180));
        save(archive, QStringLiteral("settings-archive-email-") + theme);
        OfferCompanyProfilePage *profile = openSettled<OfferCompanyProfilePage>(QSize(900, 1100));
        save(profile, QStringLiteral("settings-company-profile-") + theme);
    }
    window.reset();
}

// The settings home of a staff member and of the root manager, light and dark, with every
// entry's page installed as the application does.
TEST_F(SettingsScreenshots, CaptureHome)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    // An entry needs a factory for its link to be offered. The pages themselves are not opened
    // here, so an empty widget will do.
    const auto blank = [] { return new QWidget; };
    SettingsPage::setUsersPageFactory([](bool) { return new QWidget; });
    app::UserAdminWidgets::install();
    for (SettingsPage::Entry entry : {SettingsPage::Entry::parameters, SettingsPage::Entry::rawMaterials,
                                      SettingsPage::Entry::services, SettingsPage::Entry::announcements})
        SettingsPage::setEntryPageFactory(entry, blank);
    SettingsPage::setAnnouncementsBadgeFactory([] { return new features::announcements::AnnouncementUnreadBadge; });
    // Two announcements the staff member has not read: the home shows the count beside the link.
    for (const char *id : {"a1", "a2"}) {
        // Only the staff member is among the resolved recipients and the owner is the sender, so
        // the unread count is waited for in the staff pictures alone.
        cloud::MapValue announcement{
            {QStringLiteral("id"), QString::fromLatin1(id)},
            {QStringLiteral("title"), QStringLiteral("Stock count")},
            {QStringLiteral("body"), QStringLiteral("Friday before noon.")},
            {QStringLiteral("status"), QStringLiteral("sent")},
            {QStringLiteral("sentByUserId"), owner},
            {QStringLiteral("sentByDisplayName"), QStringLiteral("Owner")},
            {QStringLiteral("createdAt"), cloud::Timestamp::now()},
            {QStringLiteral("sentAt"), cloud::Timestamp::now()},
            {QStringLiteral("targeting"), cloud::MapValue{{QStringLiteral("mode"), QStringLiteral("all")}}},
            {QStringLiteral("schemaVersion"), 1},
            {QStringLiteral("resolvedRecipientUids"), cloud::ArrayValue{cloud::Value(staff)}},
            {QStringLiteral("resolvedRecipientCount"), 1},
        };
        succeed(store->doc(QStringLiteral("companies/%1/announcements/%2").arg(firm, QString::fromLatin1(id))).set(announcement));
    }
    for (const QString &who : {QStringLiteral("staff"), QStringLiteral("owner")}) {
        signIn(who + QStringLiteral("@firm.test"));
        for (bool dark : {false, true}) {
            VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
            // Each theme gets a new page: the old window is destroyed before the next one is built
            // around home.
            window.reset();
            auto *home = new SettingsPage;
            window = std::make_unique<NavigatorWindow>(home, QSize(900, 1150));
            if (who == QLatin1String("staff")) {
                // The count can arrive after the page is shown, so the pill is looked up again on
                // each poll until it exists and is visible.
                ASSERT_TRUE(testsupport::waitUntil([home] {
                    const auto *pill = home->findChild<QLabel *>(QStringLiteral("announcementUnreadPill"));
                    return pill && pill->isVisible();
                }));
            }
            // The owner's pictures are saved under the name manager, as in
            // settings-home-manager-dark.png.
            save(home, QStringLiteral("settings-home-%1-%2").arg(who == QLatin1String("staff") ? QStringLiteral("staff") : QStringLiteral("manager"),
                                                                  dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
        succeed(controller().signOut());
    }
    window.reset();
    SettingsPage::clearFactoriesForTesting();
    // The avatar hook is kept by UserAdminWidgetHooks and not by SettingsPage, so it is emptied on
    // its own.
    UserAdminWidgetHooks::setAvatarFactory({});
}

// The desktop's conventions on a settings page, light and dark: the first field focused when the
// page opens and the scroll bar of a window too low for the form; and the about page of an
// installation that sets no contact address.
TEST_F(SettingsScreenshots, CaptureKeyboardScrollingAndAbout)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    signIn(QStringLiteral("owner@firm.test"));
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // 560 pixels is about half the 1100 that Capture gives the same page, so the form no
        // longer fits and has to scroll.
        OfferCompanyProfilePage *profile = openSettled<OfferCompanyProfilePage>(QSize(900, 560));
        // focusWidget() returns a widget only while a window of the application is active, so the
        // window is activated before the key is sent.
        QApplication::setActiveWindow(window->navigator.get());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        save(profile, QStringLiteral("settings-focus-and-scroll-bar-") + theme);

        // openSettled() waits for a save button, while the about page tells by isLoading() when it
        // is ready, so its window is built by hand with the same steps.
        window.reset();
        host = nullptr;
        showHost();
        window->navigator->resize(QSize(900, 900));
        window->navigator->push(new AppPageRoute([] { return new AboutPage; }), false);
        auto *about = window->find<AboutPage>();
        ASSERT_TRUE(testsupport::waitUntil([about] { return !about->isLoading(); }));
        save(about, QStringLiteral("settings-about-") + theme);
    }
    window.reset();
    // The theme scope outlives the test and the loop ends in dark, so light is set again for what
    // runs next.
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}
