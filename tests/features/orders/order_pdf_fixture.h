/*
 * Supplies PDF tests with sample orders, application state of their own and ways to read a
 * finished PDF back. SetUp points process-wide settings, folders, asset paths and repository
 * builders at test values and TearDown replaces them again, so a test changes them only between
 * the two. PDF bytes go through load, which pageTexts and firstPage use to return text or pixels.
 * Text is then compared after squeeze, and colours through pixelsNear.
 */
#pragma once

#include "common/pdf/local_pdf_file_service.h"
#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "features/auth/domain/app_user.h"
#include "features/auth/repositories/local_user_repository.h"
#include "features/offers/services/pdf_generation_service.h"
#include "features/orders/domain/financial_record.h"
#include "tests/features/orders/order_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QCoroTask>

#include <gtest/gtest.h>

namespace orderpdf {

using namespace orderfixtures;

// Work order 3012 of "ABC Depo", approved on the fixtures' day, priced in dollars.
inline FinancialRecord record()
{
    // The rate has four decimals so that rounding shows on the page: 38.4567 is expected there as
    // 38,46 in Turkish.
    FinancialRecord r;
    r.id = QStringLiteral("order-1");
    r.orderId = QStringLiteral("order-1");
    r.workOrderNumber = 3012;
    r.sourceOfferNumber = QStringLiteral("18CC251F400");
    r.customerTitle = QStringLiteral("ABC Depo");
    r.currency = QStringLiteral("USD");
    r.priceExclVat = 1000;
    r.priceInclVat = 1200;
    r.paymentType = QStringLiteral("Cash");
    r.exchangeRate = 38.4567;
    r.approvedAt = at();
    return r;
}

// Work order 3001, approved, of a 3 × 2 × 2 galvanised tank.
inline Order approvedOrder()
{
    Order order = plainOrder();
    order.workOrderNumber = 3001;
    order.status = OrderStatus::approved;
    order.approvedAt = at(5);
    return order;
}

// A logo of one flat colour, so the page shows where it went.
inline QByteArray flatLogo(const QColor &color)
{
    // RGB32 has no transparency and PNG is lossless, so the bytes decode to exactly this colour.
    QImage image(240, 108, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Pixels of `image` within `area` close to `color`.
inline int pixelsNear(const QImage &image, const QRect &area, const QColor &color, int tolerance = 40)
{
    int count = 0;
    // Clipping keeps pixelColor inside the image. An area wholly outside leaves an empty
    // rectangle, the loops don't run and the count is 0.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel is judged by itself, limits included: a red of 220 with tolerance 40
            // accepts 180 to 255.
            if (std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance
                && std::abs(c.blue() - color.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

// Extracted text breaks and spaces words as the layout does, so both sides of a comparison drop
// their whitespace: "ABC Depo" is looked for as "ABCDepo".
inline QString squeeze(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Settings, preferences, a device user list and the private PDF folders on a temporary
// directory; the branding from a loader the test sets. Nobody is signed in.
class OrderPdfFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        core::LocalPreferences::resetInstanceForTesting(dir_.path());
        core::AppSettings::resetInstanceForTesting();
        setLanguage(QStringLiteral("en"));
        common::LocalPdfFileService::setDirectoriesForTesting(pdfDir(), dir_.filePath(QStringLiteral("downloads")));
        offers::PdfGenerationService::setBrandingLoader({});
        offers::PdfGenerationService::setAssetDirectoriesForTesting({});
        core::AppRepositoryRegistry::resetForTesting();
        // The copy is saved before the user builder is replaced; saved later, TearDown would put
        // the test's own builder back.
        core::AppRepositoryRegistry::FeatureBuilders builders = core::AppRepositoryRegistry::featureBuilders();
        savedBuilders_ = builders;
        builders.userRepository = [](bool) -> std::shared_ptr<auth::UserRepository> {
            return std::make_shared<auth::LocalUserRepository>();
        };
        core::AppRepositoryRegistry::setFeatureBuilders(std::move(builders));
        // Runs after the builder is in place, so the user goes into the local repository. waitFor
        // returns once the user is added, before the test body starts.
        QCoro::waitFor(core::AppRepositoryRegistry::userRepository().addUser(
            auth::AppUser(QStringLiteral("creator-1"), QStringLiteral("Ayşe Yılmaz"), QStringLiteral("ayse@acme.test"))));
    }

    // Runs while dir_ still exists: the shared state stops pointing at the temporary directory
    // before the fixture's destructor deletes it.
    void TearDown() override
    {
        offers::PdfGenerationService::setBrandingLoader({});
        offers::PdfGenerationService::setAssetDirectoriesForTesting({});
        core::AppRepositoryRegistry::setFeatureBuilders(savedBuilders_);
        core::AppRepositoryRegistry::resetForTesting();
        common::LocalPdfFileService::setDirectoriesForTesting({}, {});
        core::LabelTranslation::setCurrentLanguage(previousLanguage_);
        core::AppSettings::resetInstanceForTesting();
        core::LocalPreferences::resetInstanceForTesting();
    }

    void setLanguage(const QString &code)
    {
        core::AppSettings::instance().bindableLocale().setValue(code);
        core::LabelTranslation::setCurrentLanguage(code);
    }

    static void setBranding(offers::OfferPdfBrandingData branding)
    {
        // The lambda holds its own copy of the branding, so the caller's variable may go. The
        // coroutine reads that copy from the stored loader, which therefore must not be replaced
        // while a task is running.
        offers::PdfGenerationService::setBrandingLoader(
            [branding]() -> QCoro::Task<offers::OfferPdfBrandingData> { co_return branding; });
    }

    QString pdfDir() const { return dir_.filePath(QStringLiteral("pdf")); }

    // Loads through a file: loading from a file is synchronous.
    bool load(QPdfDocument &document, const QByteArray &bytes)
    {
        // The counter gives each load its own file, read-1.pdf, then read-2.pdf. They lie outside
        // pdfDir(), so tests that list that folder don't find them.
        const QString path = dir_.filePath(QStringLiteral("read-%1.pdf").arg(++reads_));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        // Closing flushes the bytes to disk before the document opens the same path.
        file.close();
        return document.load(path) == QPdfDocument::Error::None && document.pageCount() >= 1;
    }

    // The text of every page, one entry a page.
    QStringList pageTexts(const QByteArray &bytes)
    {
        QPdfDocument document;
        if (!load(document, bytes))
            return {};
        QStringList pages;
        for (int page = 0; page < document.pageCount(); ++page)
            pages << document.getAllText(page).text();
        return pages;
    }

    // The first page at 1.5 pixels per point, flattened on white as a viewer shows it.
    QImage firstPage(const QByteArray &bytes)
    {
        QPdfDocument document;
        if (!load(document, bytes))
            return {};
        // An A4 page of 595.28 × 841.89 points becomes 893 × 1263 pixels. Pixel positions in the
        // tests rest on this scale: 120 pixels are 80 points.
        const QImage rendered =
            document.render(0, QSize(qRound(595.28 * 1.5), qRound(841.89 * 1.5))).convertToFormat(QImage::Format_ARGB32);
        QImage flat(rendered.size(), QImage::Format_ARGB32);
        flat.fill(Qt::white);
        // The unnamed painter is destroyed at the end of this statement, so painting is finished
        // before the image is returned.
        QPainter(&flat).drawImage(0, 0, rendered);
        return flat;
    }

    QTemporaryDir dir_;
    int reads_ = 0;
    // Initialised when the fixture is constructed, before SetUp switches to English, so it holds
    // the language to restore.
    QString previousLanguage_ = core::LabelTranslation::currentLanguage();
    core::AppRepositoryRegistry::FeatureBuilders savedBuilders_;
};

} // namespace orderpdf
