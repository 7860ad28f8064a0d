#pragma once

#include "features/calculator/domain/bom_item.h"
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/features_namespace.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::orders {

// One line of the work-order screen's material list; every field is display text.
struct OrderWorkOrderMaterialRow {
    QString label;
    // Empty for the posts and the tension parts.
    QString thickness;
    QString quantity;
    QString unit;

    friend bool operator==(const OrderWorkOrderMaterialRow &, const OrderWorkOrderMaterialRow &) = default;
};

// One face of the workshop's tension sheets: its length in the label, its sheet count.
struct OrderWorkOrderTensionSheetFaceRow {
    QString label;
    QString quantity;
    QString unit;

    friend bool operator==(const OrderWorkOrderTensionSheetFaceRow &, const OrderWorkOrderTensionSheetFaceRow &) = default;
};

// The bill of materials as the workshop reads it.
class OrderWorkshopBomFormatter {
public:
    // The lines with a quantity or a weight, in order; the rest are not made at all.
    static QList<calculator::BomItem> visibleItems(const QList<calculator::BomItem> &items);
    // Rounded up to 10 kg with " kg"; "-" for no weight.
    static QString formatTotalWeight(const QString &languageCode, double weightKg);
};

// The workshop cuts tension sheets per face: the perimeter and the intermediate tension sheets of
// one face share a length, so they are counted together.
class OrderWorkOrderTensionSheetDisplay {
public:
    // Face A, then face B; a face without sheets has no row.
    static QList<OrderWorkOrderTensionSheetFaceRow> faceRows(const QString &languageCode,
                                                             const calculator::BomCalculatorService &bomService);
    static QString formatFaceQuantity(int count, const QString &languageCode);
    // The face's line with "{length}" filled with whole millimetres in the language's grouping.
    static QString formatFaceLabel(const QString &languageCode, qint64 lengthMm, const QString &translationKey);
    static QString faceUnitLabel();
    static qint64 lengthMm(double metres);
};

// The on-screen material list of a work order: one row per material of the fixed catalogue, in
// the catalogue's order, with the tension parts counted the workshop's way and the cost-only
// lines (labour, transport, consumables) left out.
class OrderWorkOrderMaterialListBuilder {
public:
    // `items` are the visible lines of the bill of materials that `bomService` produced.
    static QList<OrderWorkOrderMaterialRow> build(const QList<calculator::BomItem> &items, const QString &languageCode,
                                                  const calculator::BomCalculatorService &bomService);

    // The 35 keys of the catalogue, module layers first.
    static const QStringList &orderedTranslationKeys();
    // Each catalogue key to the first line named by its translation in the current language;
    // lines carry their translated names, and a key with no translation matches nothing.
    static QMap<QString, calculator::BomItem> indexItemsByTranslationKey(const QList<calculator::BomItem> &items);
    // "adet", "m" or "takim".
    static QString resolveUnitKey(const QString &key);
    // The unit's text in the language, or the unit key when it has none.
    static QString unitLabel(const QString &unitKey, const QString &languageCode);
    // The screen writes thickness with one decimal and a comma in every language; posts and
    // tension parts show none.
    static QString displayThickness(const QString &key, double thicknessMm);
    static QString formatThickness(double thicknessMm);

private:
    static OrderWorkOrderMaterialRow buildWorkshopTensionPlateRow(const std::optional<calculator::BomItem> &item,
                                                                  const QString &languageCode,
                                                                  const calculator::BomCalculatorService &bomService);
    static QList<OrderWorkOrderMaterialRow> buildTensionSheetFaceRows(const QString &languageCode,
                                                                      const calculator::BomCalculatorService &bomService);
};

// Each key to the first line named by its translation in the current language.
QMap<QString, calculator::BomItem> indexBomItemsByTranslatedName(const QList<calculator::BomItem> &items,
                                                                 const QStringList &keys);

} // namespace features::orders
