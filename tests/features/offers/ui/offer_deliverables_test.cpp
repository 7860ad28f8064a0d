// An offer's deliverables on the real back end: the PDF, the viewer and the archive e-mail asked
// of the back end once per offer. To show what the client asks, the back end's archive callable
// is stood in for by one that records its calls and answers as the real one does; the create flow
// runs against the real callable and a loopback mail server.

#include "cloud/functions/secret_box.h"
#include "common/pdf/local_pdf_file_service.h"
#include "core/stores/app_settings.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/backend/offer_archive_email_functions.h"
#include "features/offers/domain/offer_date_text.h"
#include "features/offers/pages/offer_detail/offer_detail_page.h"
#include "features/offers/pages/pdf_viewer_screen.h"
#include "features/offers/repositories/firestore_discount_request_repository.h"
#include "features/offers/services/firestore_offer_archive_email_config_service.h"
#include "features/offers/services/offer_deliverables_service.h"
#include "features/offers/services/pdf_generation_service.h"
#include "features/offers/utils/offer_deliverables_policy.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/offers_backend_fixture.h"
#include "tests/support/tls_smtp_server.h"
#include "ui/shell/app_shell_controller.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

using namespace features;
using namespace features::offers;

namespace offers {
namespace {

using testsupport::waitUntil;

// One request as the archive callable received it. namedTheFile records only whether the key was
// present, whatever its value.
struct ArchiveCall {
    QString offerId;
    QByteArray pdf;
    bool namedTheFile = false;
};

// Gives each test a temporary PDF folder, freshly reset controllers and an archive callable that
// records into calls_. Tests that expect a send call storeSettings() first; without it no settings
// exist and nothing is asked. seededOffer() then puts the same offer in the store and in the
// offers list.
class OfferDeliverablesTest : public OffersBackendFixture {
protected:
    void SetUp() override
    {
        OffersBackendFixture::SetUp();
        // A fatal failure here makes the test framework skip the test body, so no test writes PDFs
        // outside its own folder.
        ASSERT_TRUE(pdfDir_.isValid());
        common::LocalPdfFileService::setDirectoriesForTesting(pdfDir_.filePath(QStringLiteral("tmp")),
                                                              pdfDir_.filePath(QStringLiteral("downloads")));
        // These instances are shared by the whole process, so they are reset here and again in
        // TearDown() to keep one test's state out of the next.
        AppSettings::resetInstanceForTesting();
        calculator::TankConfiguratorController::resetInstanceForTesting();
        OffersListController::resetInstanceForTesting();
        CreateOfferController::setHooks({});
        // The real question whether the archive is on; the sending itself stood in for.
        cloud::BackEndRegistry backEnd = core->backEnd();
        // Must come before the next registration: the later one under the same name takes over.
        // The create test relies on the same rule to put the real callable back.
        OfferArchiveEmailFunctions::registerIn(backEnd);
        core->functionRegistry()->registerCallable(
            OfferArchiveEmailFunctions::kSendOfferArchiveEmail, [this](cloud::CallableRequest request) -> QCoro::Task<cloud::MapValue> {
                const cloud::MapValue &data = request.data;
                // Recorded before the store is touched, so a call counts even if the update fails,
                // and calls_.last() below is this very call.
                calls_ << ArchiveCall{data.at(QStringLiteral("offerId")).toString(), data.at(QStringLiteral("pdf")).toBytes(),
                                      data.count(QStringLiteral("fileName")) > 0};
                // Stamped as the back end stamps it: the only writer of the field.
                cloud::MapValue stamp;
                stamp[QStringLiteral("archiveEmailSentAt")] = OfferDateText::format(kSentAt);
                // update() changes this one field and leaves the rest of the stored offer alone.
                // It also needs the document to exist, so the offer has to be seeded before it is
                // sent.
                co_await request.store.doc(offerPath(firmA, calls_.last().offerId)).update(stamp);
                co_return cloud::MapValue{{QStringLiteral("status"), QStringLiteral("sent")},
                                          {QStringLiteral("archiveEmailSentAt"), OfferDateText::format(kSentAt)}};
            });
        signInAs(QStringLiteral("owner@a.test"), firmA);
    }
    void TearDown() override
    {
        // The window goes first, so its pages are gone before the hooks and controllers they may
        // use are reset.
        window_.reset();
        CreateOfferController::setHooks({});
        PdfGenerationService::setBrandingLoader(nullptr);
        PdfGenerationService::setDetailUnderneathOpener(nullptr);
        OffersListController::resetInstanceForTesting();
        calculator::TankConfiguratorController::resetInstanceForTesting();
        AppSettings::resetInstanceForTesting();
        common::LocalPdfFileService::setDirectoriesForTesting(QString(), QString());
        OffersBackendFixture::TearDown();
    }

    // Settings that can send, changed by `change`.
    void storeSettings(const std::function<void(cloud::MapValue &)> &change = {})
    {
        cloud::MapValue settings{
            {QStringLiteral("enabled"), true},
            {QStringLiteral("smtpHost"), QStringLiteral("mail.example.test")},
            {QStringLiteral("smtpPort"), 465},
            {QStringLiteral("smtpUsername"), QStringLiteral("archive")},
            {QStringLiteral("fromEmail"), QStringLiteral("offers@example.test")},
            {QStringLiteral("useSsl"), true},
            {QStringLiteral("recipientEmails"), cloud::ArrayValue{QStringLiteral("archive@example.test")}},
        };
        // An empty function converts to false, so calling storeSettings() without an argument
        // stores the complete settings.
        if (change)
            change(settings);
        // set() replaces the whole document, so a setting broken by an earlier call is whole again
        // unless this call breaks it too.
        succeed(store->doc(QStringLiteral("companies/%1/offer_archive_config/settings").arg(firmA)).set(settings));
        // The password lives in a document of its own, sealed with the key file beside the back
        // end's database, so the back end can open it again. this-> is needed because the local
        // map hides the fixture's settings member.
        succeed(store->doc(QStringLiteral("companies/%1/offer_archive_secrets/settings").arg(firmA))
                    .set({{"smtpPasswordSealed", cloud::SecretBox(cloud::SecretBox::keyFileBeside(this->settings.databasePath)).seal(QStringLiteral("smtp-pass"))}}));
    }

    Offer seededOffer(const QString &id)
    {
        const Offer o = offer(id, 0x190000000 + id.size(), 10, ownerA);
        seed(firmA, o);
        // Replaces the list with this single offer, so the stamp test can look it up at index 0.
        OffersListController::instance().setOffersForTesting({o});
        return o;
    }

    static inline const QDateTime kSentAt{QDate(2026, 3, 4), QTime(9, 30)};
    static inline const QByteArray kPdf = QByteArrayLiteral("%PDF-1.4 stand-in");
    QTemporaryDir pdfDir_;
    QList<ArchiveCall> calls_;
    std::unique_ptr<NavigatorWindow> window_;
};

TEST_F(OfferDeliverablesTest, TheArchiveIsAskedForOncePerOfferAndTheStampReachesTheList)
{
    storeSettings();
    const Offer o = seededOffer(QStringLiteral("o1"));

    // The returned offer, the recorded call and the list are checked separately, because the stamp
    // has to reach both the caller and the list. The list must still hold one entry: the offer is
    // replaced in place, not added again.
    const Offer stamped = valueOf(OfferDeliverablesService::sendArchiveEmailOnce(o, kPdf));
    ASSERT_EQ(calls_.size(), 1);
    EXPECT_EQ(calls_[0].offerId, QStringLiteral("o1"));
    EXPECT_EQ(calls_[0].pdf, kPdf);
    EXPECT_FALSE(calls_[0].namedTheFile) << "the back end names the attachment";
    EXPECT_EQ(stamped.archiveEmailSentAt, kSentAt);
    ASSERT_EQ(OffersListController::instance().offers().size(), 1);
    EXPECT_EQ(OffersListController::instance().offers()[0].archiveEmailSentAt, kSentAt);

    // Opening the stamped offer's PDF again asks nothing.
    const Offer again = valueOf(OfferDeliverablesService::sendArchiveEmailOnce(stamped, kPdf));
    EXPECT_EQ(calls_.size(), 1);
    EXPECT_EQ(again.archiveEmailSentAt, kSentAt);
}

TEST_F(OfferDeliverablesTest, NothingIsAskedWhileADiscountRequestIsPending)
{
    storeSettings();
    const Offer o = seededOffer(QStringLiteral("o1"));
    EXPECT_TRUE(valueOf(OfferDeliverablesPolicy::canGeneratePdfFor(o))) << "no request at all";
    DiscountRequest request;
    request.id = QStringLiteral("dr1");
    request.offerId = o.id;
    request.requestedByUserId = ownerA;
    request.assignedManagerUserId = ownerA;
    request.reason = QStringLiteral("Competitor offered less");
    request.status = DiscountRequestStatus::pending;
    request.requestedAt = cloud::Timestamp::fromDateTime(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    // Captures the request by reference, so calling it again after a status change overwrites the
    // same document with the new status.
    const auto storeRequest = [&] {
        accounts::succeed(store->doc(QStringLiteral("companies/%1/modular_tank/root/discount_requests/dr1").arg(firmA))
                              .set(FirestoreDiscountRequestRepository::encodeRequest(request)));
    };
    storeRequest();
    EXPECT_FALSE(valueOf(OfferDeliverablesPolicy::canGeneratePdfFor(o)));

    // A held-back send is not an error: the offer simply comes back without a stamp.
    EXPECT_EQ(valueOf(OfferDeliverablesService::sendArchiveEmailOnce(o, kPdf)).archiveEmailSentAt, std::nullopt);
    // No document is made either, so nothing waits to be mailed.
    EXPECT_EQ(valueOf(OfferDeliverablesService::generatePdfAndArchive(nullptr, o)).archiveEmailSentAt, std::nullopt);
    EXPECT_TRUE(calls_.isEmpty());
    // Generated files would land in this folder, so an empty one shows that the work stopped
    // before the PDF was made, not merely before the mail.
    EXPECT_TRUE(QDir(pdfDir_.filePath(QStringLiteral("tmp"))).isEmpty());

    request.status = DiscountRequestStatus::completed;
    storeRequest();
    EXPECT_TRUE(valueOf(OfferDeliverablesPolicy::canGeneratePdfFor(o))) << "an answered request holds nothing back";
}

TEST_F(OfferDeliverablesTest, NothingIsAskedWhenTheSettingsCannotSend)
{
    const Offer o = seededOffer(QStringLiteral("o1"));
    // Has to run before the loop, which stores a settings document on its first pass.
    EXPECT_EQ(valueOf(OfferDeliverablesService::sendArchiveEmailOnce(o, kPdf)).archiveEmailSentAt, std::nullopt)
        << "no settings at all";

    // Each entry breaks one setting of an otherwise complete set, so a failure points at that
    // setting. A recipient list holding only a space counts as no recipients.
    const std::vector<std::pair<const char *, std::function<void(cloud::MapValue &)>>> incomplete{
        {"disabled", [](cloud::MapValue &s) { s[QStringLiteral("enabled")] = false; }},
        {"no recipients", [](cloud::MapValue &s) { s[QStringLiteral("recipientEmails")] = cloud::ArrayValue{QStringLiteral(" ")}; }},
        {"port 0", [](cloud::MapValue &s) { s[QStringLiteral("smtpPort")] = 0; }},
        {"no host", [](cloud::MapValue &s) { s.erase(QStringLiteral("smtpHost")); }},
    };
    for (const auto &[what, change] : incomplete) {
        storeSettings(change);
        // The same unstamped offer is used in each round, so nothing but the settings can hold the
        // send back. The name of the case is printed on failure.
        EXPECT_EQ(valueOf(OfferDeliverablesService::sendArchiveEmailOnce(o, kPdf)).archiveEmailSentAt, std::nullopt) << what;
    }
    // Covers all the rounds together: not one of them reached the callable.
    EXPECT_TRUE(calls_.isEmpty());
}

// The create-offer form with the deliverables installed: the preview is offered, and creating an
// offer stores it, makes its PDF, shows it above the offers tab and archives it once.
TEST_F(OfferDeliverablesTest, CreatingAnOfferMakesItsPdfOpensTheViewerAndArchivesIt)
{
    // The real callable, a mail server speaking TLS from the first byte with a self-signed
    // certificate, and the settings as the settings page saves them.
    cloud::BackEndRegistry backEnd = core->backEnd();
    // Replaces the recording callable from SetUp(), so calls_ plays no part in this test and the
    // sends are counted at the mail server instead.
    OfferArchiveEmailFunctions::registerIn(backEnd);
    testsupport::TlsSmtpServer server(testsupport::TlsSmtpServer::Mode::ImplicitTls);
    OfferArchiveEmailConfig config;
    config.enabled = true;
    config.smtpHost = QStringLiteral("127.0.0.1");
    // The port is taken from the running server, which is why the server is created before the
    // settings.
    config.smtpPort = server.port();
    config.useSsl = true;
    // Needed because the server's certificate is self-signed and would otherwise fail the check.
    config.ignoreBadCertificate = true;
    config.smtpUsername = QStringLiteral("archive");
    config.smtpPassword = QStringLiteral("smtp-pass");
    config.fromEmail = QStringLiteral("offers@example.test");
    config.recipientEmails = {QStringLiteral("archive@example.test")};
    // Saved through the client's own service and not storeSettings(), so the password takes the
    // real path from the form to the mail login checked below.
    succeed(FirestoreOfferArchiveEmailConfigService().save(config));
    // SetUp() cleared the hooks, so no preview is possible until install() puts them in place.
    EXPECT_FALSE(CreateOfferController::canPreviewOfferPdf());
    OfferDeliverablesService::install();
    EXPECT_TRUE(CreateOfferController::canPreviewOfferPdf());

    // Builds the stack a user would have: the shell at the bottom, the price adjustment page above
    // it and the form on top, three routes in all.
    window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("shell")));
    auto *form = new QLabel(QStringLiteral("create-offer form"));
    window_->navigator->push(new ui::AppPageRoute([] { return new QLabel(QStringLiteral("price adjustment")); }), false);
    window_->navigator->push(new ui::AppPageRoute([form] { return form; }), false);

    CreateOfferController controller(250000);
    CreateOfferParams params;
    params.offerNumber = QStringLiteral("N-1");
    params.customerTitle = QStringLiteral("Acme");
    params.city = QStringLiteral("Izmir");
    const Offer built = controller.buildOffer(params);
    // The form is the context, so the pages that follow open in the navigator it belongs to.
    succeed(controller.generateOffer(built, form));

    // The viewer above the new offer's detail page and the offers tab, on the stored file.
    ASSERT_TRUE(waitUntil([&] { return window_->navigator->routes().size() == 3; }));
    const auto *detail = qobject_cast<OfferDetailPage *>(window_->navigator->routes().at(1)->widget());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->offer().id, built.id);
    auto *viewer = qobject_cast<PdfViewerScreen *>(window_->navigator->topRoute()->widget());
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->showShare());
    // Reads the file the viewer was given, so the mail below is compared with the very document on
    // screen.
    QFile file(viewer->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(ui::AppShellController::instance().selectedTab(), ui::AppShellController::kOffersTab);

    // The same document went to the archive, once, and the stored offer carries the stamp.
    ASSERT_TRUE(waitUntil([&] { return server.messages().size() == 1; }));
    const testsupport::TlsSmtpServer::Message &mail = server.messages().first();
    EXPECT_TRUE(mail.encrypted);
    EXPECT_EQ(mail.password, QByteArrayLiteral("smtp-pass"));
    // Finds the PDF in the mail by its first bytes. 60 Base64 characters stand for 45 bytes, and
    // they fit within the 76 characters a MIME line may hold, so no line break can split the text
    // searched for.
    EXPECT_TRUE(mail.data.contains(pdf.left(200).toBase64().left(60)));
    // Read back from the store rather than the list, to show that the stamp was saved and not just
    // displayed.
    const Offer stored = Offer::fromDocument(valueOf(store->doc(offerPath(firmA, built.id)).get()));
    EXPECT_TRUE(stored.archiveEmailSentAt.has_value());

    // Opening the stored, stamped offer's PDF again shows it and mails nothing.
    const Offer reopened = valueOf(OfferDeliverablesService::openPdfWithArchiveOnce(viewer, stored));
    EXPECT_EQ(reopened.archiveEmailSentAt, stored.archiveEmailSentAt);
    ASSERT_TRUE(waitUntil([&] { return window_->navigator->routes().size() == 4; }));
    EXPECT_EQ(server.messages().size(), 1);
}

} // namespace
} // namespace offers
