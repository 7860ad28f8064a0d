/*
 * Builds a fixed sample offer and the test base that turns an offer into PDF bytes and reads the
 * printed text back. The base moves the application's shared state (preferences, settings,
 * repositories, PDF folders) to a temporary directory before a test and resets it afterwards, so
 * tests must not keep references to that state. A test may call setBranding first, then generate,
 * then pageText or load. Both readers go through a numbered file in the temporary directory and
 * accept one-page documents only.
 */
#pragma once

#include "common/pdf/local_pdf_file_service.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "features/auth/domain/app_user.h"
#include "features/auth/repositories/local_user_repository.h"
#include "features/offers/domain/offer.h"
#include "features/offers/services/pdf_generation_service.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace features;
using namespace features::offers;

namespace offerpdf {

// A 3 × 2 × 2 galvanised tank, three units for 3,000 lira without VAT, written on a fixed day by
// a known user.
inline Offer plainOffer()
{
    Offer offer;
    offer.id = QStringLiteral("18CC251F400");
    offer.offerNumber = QStringLiteral("#18CC251F400");
    offer.customerTitle = QStringLiteral("Acme Su Ltd.");
    offer.city = QStringLiteral("Izmir");
    offer.contactName = QStringLiteral("Deniz Kaya");
    offer.contactPhone = QStringLiteral("+905551112233");
    offer.currency = QStringLiteral("TL");
    // Prices cover the whole quantity, not one tank: 3000 for 3 tanks prints as a unit price of
    // 1,000. The second price is the first plus 20 % VAT, 3000 × 1.2 = 3600.
    offer.priceExclVat = 3000;
    offer.priceInclVat = 3600;
    offer.quantity = 3;
    offer.date = QDateTime(QDate(2024, 3, 5), QTime(10, 20), Qt::LocalTime);
    offer.aFull = 3;
    offer.bFull = 2;
    offer.hFull = 2;
    offer.isStainless = false;
    offer.volume = 13.99;
    offer.material = QStringLiteral("Galvaniz Sac");
    // Must match the user that OfferPdfFixture::SetUp adds, or the document has no name to print
    // for its author.
    offer.createdByUserId = QStringLiteral("creator-1");
    return offer;
}

// The text of a PDF's first page with every blank removed: the extraction places line breaks
// and blanks where the layout wrapped, which no check should depend on.
inline QString squeeze(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Settings, preferences, the user list and the PDF folders on a temporary directory; no back end
// (the branding comes from a loader the test sets).
class OfferPdfFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        core::LocalPreferences::resetInstanceForTesting(dir_.path());
        core::AppSettings::resetInstanceForTesting();
        // Tests start in English; one that needs another locale sets it itself after this.
        core::AppSettings::instance().bindableLocale().setValue(QStringLiteral("en"));
        common::LocalPdfFileService::setDirectoriesForTesting(dir_.filePath(QStringLiteral("pdf")),
                                                              dir_.filePath(QStringLiteral("downloads")));
        PdfGenerationService::setBrandingLoader({});
        PdfGenerationService::setAssetDirectoriesForTesting({});

        core::AppRepositoryRegistry::resetForTesting();
        core::AppRepositoryRegistry::FeatureBuilders builders = core::AppRepositoryRegistry::featureBuilders();
        // Copied before the user builder is replaced, so TearDown can put back exactly what was
        // registered.
        savedBuilders_ = builders;
        builders.userRepository = [](bool) -> std::shared_ptr<auth::UserRepository> {
            return std::make_shared<auth::LocalUserRepository>();
        };
        core::AppRepositoryRegistry::setFeatureBuilders(std::move(builders));
        // Added through the registry after the builders are swapped, so the user lands in the
        // local repository. The wait finishes the write before the test body starts.
        QCoro::waitFor(core::AppRepositoryRegistry::userRepository().addUser(
            auth::AppUser(QStringLiteral("creator-1"), QStringLiteral("Ayşe Yılmaz"), QStringLiteral("ayse@acme.test"))));
    }

    void TearDown() override
    {
        PdfGenerationService::setBrandingLoader({});
        PdfGenerationService::setAssetDirectoriesForTesting({});
        // The builders go back before the registry is reset, so that whatever is built after the
        // reset comes from them.
        core::AppRepositoryRegistry::setFeatureBuilders(savedBuilders_);
        core::AppRepositoryRegistry::resetForTesting();
        common::LocalPdfFileService::setDirectoriesForTesting({}, {});
        core::AppSettings::resetInstanceForTesting();
        core::LocalPreferences::resetInstanceForTesting();
    }

    // The loader keeps its own copy, so a test may pass a temporary or change its object later. It
    // stays in force until the next call or TearDown.
    static void setBranding(OfferPdfBrandingData branding)
    {
        PdfGenerationService::setBrandingLoader([branding]() -> QCoro::Task<OfferPdfBrandingData> { co_return branding; });
    }

    // Blocks until the coroutine is done and passes on what it throws. The language is the
    // document's own and is given apart from the application's locale.
    static QByteArray generate(const Offer &offer, const QString &language = QStringLiteral("en"))
    {
        return QCoro::waitFor(PdfGenerationService::generatePdfBytesInLanguage(offer, language));
    }

    // Loads the bytes through a file: loading from a file is synchronous.
    QString pageText(const QByteArray &bytes)
    {
        // A document that cannot be loaded gives an empty string, so checks for printed text fail
        // instead of crashing.
        QPdfDocument document;
        if (!load(document, bytes))
            return {};
        return document.getAllText(0).text();
    }

    bool load(QPdfDocument &document, const QByteArray &bytes)
    {
        // A new name per call (read-1.pdf, read-2.pdf) keeps a document that is still open from
        // having its file overwritten.
        const QString path = dir_.filePath(QStringLiteral("read-%1.pdf").arg(++reads_));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        // Closing flushes the buffered bytes; the PDF loader opens the file by its path and has to
        // find it complete.
        file.close();
        // A second page counts as a failure, so tests that read text through here also check that
        // the offer fits one page.
        return document.load(path) == QPdfDocument::Error::None && document.pageCount() == 1;
    }

    // Being a member, the directory outlives TearDown and is removed when the fixture is
    // destroyed.
    QTemporaryDir dir_;
    int reads_ = 0;
    core::AppRepositoryRegistry::FeatureBuilders savedBuilders_;
};

} // namespace offerpdf
