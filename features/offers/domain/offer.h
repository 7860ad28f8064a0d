#pragma once

#include "cloud/documents/value.h"
#include "features/calculator/domain/resolved_thickness_snapshot.h"
#include "features/calculator/domain/tank_parameters_model.h"
#include "features/features_namespace.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace cloud {
class DocumentSnapshot;
}

namespace features::offers {

// One priced quotation for one or several identical tanks. A value: every change makes a new
// record through a `with...` copy or through aggregate initialisation. Offers have no value
// equality on purpose: screens and stores compare them by `id`.
//
// Prices are totals for `quantity` units in the offer's currency. A legacy record (written before
// offers carried module counts) has `hasModuleConfiguration` false, zero module counts and its
// size in metres in `length`, `width`, `height`; it is written back in that same legacy form.
struct Offer {
    static constexpr const char *kDefaultPaymentType = "SİPARİŞTE PEŞİN OLARAK";

    QString id;
    QString offerNumber;
    QString customerTitle;
    QString city;
    QString contactName;
    QString contactPhone;
    QString currency = QStringLiteral("TL");
    bool isVatFree = false;
    double priceExclVat = 0.0;
    double priceInclVat = 0.0;
    QDateTime date;
    qint64 aFull = 0;
    qint64 aHalf = 0;
    qint64 bFull = 0;
    qint64 bHalf = 0;
    qint64 hFull = 0;
    qint64 hHalf = 0;
    bool isStainless = false;
    bool isOfficial = false;
    bool hasModuleConfiguration = true;
    std::optional<double> length;
    std::optional<double> width;
    std::optional<double> height;
    double volume = 0.0;
    QString material;
    std::optional<QString> createdByUserId;
    qint64 quantity = 1;
    bool isShippingExcluded = false;
    bool isAssemblyExcluded = false;
    QString specialNotes;
    QString paymentType = QString::fromUtf8(kDefaultPaymentType);
    double paymentTypeAdjustmentPercent = 0.0;
    std::optional<double> exchangeRate;
    double discountPercent = 0.0;
    double discountAmountInclVat = 0.0;
    double additionalMarginPercent = 0.0;
    double additionalAmountInclVat = 0.0;
    bool isRevision = false;
    qint64 revisionNumber = 1;
    std::optional<QString> rootOfferId;
    std::optional<QString> parentOfferId;
    std::optional<QString> linkedOrderId;
    double revisionOperationalCostInclVat = 0.0;
    std::optional<QString> revisionOperationalCostBearer;
    QStringList visibleToUserIds;
    std::optional<QDateTime> lastEditedAt;
    std::optional<QString> lastEditedByUserId;
    std::optional<QString> lastEditReason;
    std::optional<QDateTime> archiveEmailSentAt;
    // An order that is not cancelled names the offer as its source: the back end keeps it (the
    // offers list's "approved" filter and its orders badge read it).
    bool hasActiveOrder = false;
    std::optional<calculator::ResolvedThicknessSnapshot> thicknessSnapshot;

    // ---- copies -------------------------------------------------------------------------------
    Offer withArchiveEmailSentAt(QDateTime at) const;
    Offer withVisibleToUserIds(QStringList ids) const;
    Offer withContactDetails(QString contactName, QString contactPhone) const;
    // `id` stays: only the number users read changes.
    Offer withRenumberedOfferNumber(QString number) const;

    struct PricingUpdate {
        QString currency;
        double priceExclVat = 0.0;
        double priceInclVat = 0.0;
        bool isShippingExcluded = false;
        bool isAssemblyExcluded = false;
        QString paymentType;
        double paymentTypeAdjustmentPercent = 0.0;
        double discountPercent = 0.0;
        double discountAmountInclVat = 0.0;
        double additionalMarginPercent = 0.0;
        double additionalAmountInclVat = 0.0;
        double revisionOperationalCostInclVat = 0.0;
        QDateTime lastEditedAt;
        QString lastEditedByUserId;
        // A missing rate keeps the old one; `clearExchangeRate` removes it.
        std::optional<double> exchangeRate;
        bool clearExchangeRate = false;
        // A missing reason keeps the old one.
        std::optional<QString> lastEditReason;
    };
    Offer withUpdatedPricing(const PricingUpdate &update) const;

    // ---- stored forms -------------------------------------------------------------------------
    // The local cache's map. Always-written keys first, optional keys only when set; a legacy
    // record keeps "length", "width", "height" and gets no module keys.
    QJsonObject toJson() const;
    // The document in "offers": the local map with "date" as a timestamp.
    cloud::MapValue toFirestore() const;
    // Reads either form once "date" is text. A required key missing or of another type throws
    // core::FormatException; no partial record is made.
    static Offer fromJson(const QJsonObject &json);
    // The document's id replaces any stored "id"; a "date" that is neither a timestamp nor text
    // throws core::FormatException("Unsupported offer date value: " + value).
    static Offer fromFirestore(const QString &documentId, const cloud::MapValue &data);
    static Offer fromDocument(const cloud::DocumentSnapshot &doc);

    // ---- tank ---------------------------------------------------------------------------------
    // Sizes in metres from the module counts and the module sizes of the settings at the moment
    // of the call; a legacy record's stored size (0 when absent).
    double lengthM() const;
    double widthM() const;
    double heightM() const;
    calculator::TankParametersModel toTankParameters() const;
    // "2 × 2.5 × 3" (the axis texts A, B, H).
    QString formatModuleConfiguration(const QString &languageCode) const;
    static QString formatAxisModules(qint64 full, qint64 half, const QString &languageCode);
    // "2.70 × 1.08 × 2.16 m"; none when a size is not above 0.
    std::optional<QString> formatTankSizeM(const QString &languageCode) const;
};

} // namespace features::offers
