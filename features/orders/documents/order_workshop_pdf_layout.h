#pragma once

#include "features/calculator/domain/bom_item.h"
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/features_namespace.h"
#include "features/offers/models/offer_detail_info_row.h"
#include "features/orders/domain/order.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::orders {

// A line of the workshop document's steel or tension table.
struct OrderWorkshopPdfSteelRow {
    QString label;
    // Empty in the tension table.
    QString thickness;
    QString quantity;
    QString unit;

    friend bool operator==(const OrderWorkshopPdfSteelRow &, const OrderWorkshopPdfSteelRow &) = default;
};

// A line of the workshop document's seal or accessories table.
struct OrderWorkshopPdfAccessoryRow {
    QString label;
    QString quantity;
    QString unit;

    friend bool operator==(const OrderWorkshopPdfAccessoryRow &, const OrderWorkshopPdfAccessoryRow &) = default;
};

// Every text of the printed work order, in the document's language: the labels, the header
// values and the four tables.
struct OrderWorkshopPdfSheetLayout {
    QString documentTitlePrimary;
    QString documentTitleMaterial;
    // The untranslated key of the steel section's title.
    QString steelSectionKey;
    QString volumeLabel;
    QString dimensionsLabel;
    QString workOrderNumberLabel;
    QString dateLabel;
    QString offerNumberLabel;
    QString offerDateLabel;
    QString customerLabel;
    QString preparedByLabel;
    QString totalSteelWeightLabel;
    QString contactLabel;
    QString phoneLabel;
    QString addressLabel;
    QString specialNotesLabel;
    QString volumeValue;
    QString dimensionsValue;
    QString workOrderNumberValue;
    // The work-order number alone, for the document's box, which names the revision on a line
    // of its own below it.
    QString workOrderNumberBare;
    QString dateValue;
    QString offerNumberValue;
    QString offerDateValue;
    QString customerValue;
    QString preparedByValue;
    QString totalSteelWeightValue;
    QString contactValue;
    QString phoneValue;
    QString addressValue;
    // None when the order has no notes.
    std::optional<QString> specialNotesValue;
    QList<OrderWorkshopPdfSteelRow> steelRows;
    // Empty for a tank without tension.
    QList<OrderWorkshopPdfSteelRow> tensionRows;
    QList<OrderWorkshopPdfAccessoryRow> sealRows;
    QList<OrderWorkshopPdfAccessoryRow> accessoryRows;

    friend bool operator==(const OrderWorkshopPdfSheetLayout &, const OrderWorkshopPdfSheetLayout &) = default;
};

class OrderWorkshopPdfLayoutRowValues {
public:
    // The accessories table's materials in its order, the bolts of the tank's steel first.
    static QStringList rightPanelMaterialKeys(bool isStainless);
};

// The four tables of the workshop document. Unlike the screen, the document writes thickness
// in the language's notation and shows the posts' thickness.
class OrderWorkshopPdfLayoutRows {
public:
    static QMap<QString, calculator::BomItem> indexItemsByTranslationKey(const QList<calculator::BomItem> &items,
                                                                        bool isStainless);
    static QList<OrderWorkshopPdfSteelRow> buildLeftPanelSteelRows(const QMap<QString, calculator::BomItem> &index,
                                                                   const QString &languageCode);
    static QList<OrderWorkshopPdfSteelRow> buildTensionRows(const QMap<QString, calculator::BomItem> &index,
                                                            const QString &languageCode,
                                                            const calculator::BomCalculatorService &bomService);
    static QList<OrderWorkshopPdfAccessoryRow> buildSealRows(const QMap<QString, calculator::BomItem> &index,
                                                             const QString &languageCode);
    static QList<OrderWorkshopPdfAccessoryRow> buildRightPanelRows(bool isStainless,
                                                                   const QMap<QString, calculator::BomItem> &index,
                                                                   const QString &languageCode);
};

class OrderWorkshopPdfLayoutBuilder {
public:
    // `items` are the order's bill of materials; the tank's weights and tension counts are taken
    // from the order with the settings' thickness rules and the order's stored thicknesses.
    static OrderWorkshopPdfSheetLayout build(const QList<calculator::BomItem> &items, const QString &languageCode,
                                             const Order &order, const QString &preparedByName);
};

// The summary section of the work-order screen.
class OrderWorkOrderDetailDisplay {
public:
    static QList<offers::OfferDetailInfoRow> summaryRows(const OrderWorkshopPdfSheetLayout &layout,
                                                         const QString &languageCode, const Order &order);
};

} // namespace features::orders
