/*
 * Turns the lines of a bill of materials into the rows of the workshop's material list. The
 * builder indexes the lines by translation key, then walks a fixed key list, whose order is the
 * row order, and looks the materials up. The tension parts take another path: their counts come
 * from the BomCalculatorService, with the sheets split by face. Matching goes through translated
 * names, so the lines must have been named in the language that is current when the index is
 * built. The index function, the face rows and the formatter also serve the workshop PDF layout.
 */
#include "features/orders/documents/order_work_order_material_list.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/utils/bom_quantity_display.h"
#include "features/calculator/utils/total_sheet_weight_display.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace features::orders {

using calculator::BomCalculatorService;
using calculator::BomItem;

namespace {

// Both keys are read when the key list is first built, so that must not happen before this file's
// constants are initialised, for instance from another file's static initialiser.
const QString kTensionPlateKey = QStringLiteral("bom_item_gergi_plakasi");
const QString kTensionSheetKey = QStringLiteral("bom_item_gergi_saci");

bool isShown(const BomItem &item)
{
    // Either value is enough: a line with quantity 0 that still carries weight stays in the list.
    return item.quantity > 0 || item.weightKg > 0;
}

QStringList buildOrderedKeys()
{
    // The order here is the order of the rows. Each layer adds its full module and then its half
    // one, so the loop gives 10 keys and the fixed part 25. A material whose key is left out gets
    // no row, even when the bill holds it.
    QStringList keys;
    // Five layers although the engine makes four: a fifth-layer key simply matches nothing.
    for (int layer = 1; layer <= 5; ++layer)
        keys << QStringLiteral("bom_item_tam_modul_%1_kat").arg(layer)
             << QStringLiteral("bom_item_yarim_modul_%1_kat").arg(layer);
    keys << QStringLiteral("bom_item_taban_saci") << QStringLiteral("bom_item_tavan_saci")
         << QStringLiteral("bom_item_kose_direkleri") << QStringLiteral("bom_item_ic_direkler") << kTensionPlateKey
         << kTensionSheetKey << QStringLiteral("bom_item_tirmanma_merdiveni") << QStringLiteral("bom_item_epdm_conta_18mm")
         << QStringLiteral("bom_item_epdm_conta_30x30") << QStringLiteral("bom_item_epdm_conta_5x40")
         << QStringLiteral("bom_item_bolt_stainless") << QStringLiteral("bom_item_bolt_galvanized")
         << QStringLiteral("bom_item_plastik_kaide") << QStringLiteral("bom_item_plastik_kapak")
         << QStringLiteral("bom_item_conta_yapistirici") << QStringLiteral("bom_item_silikon")
         << QStringLiteral("bom_item_fittings") << QStringLiteral("bom_item_seviye_hortumu")
         << QStringLiteral("bom_item_sprey_boya") << QStringLiteral("bom_item_kaynak_teli")
         << QStringLiteral("bom_item_elektrik") << QStringLiteral("bom_item_uretim_isciligi")
         << QStringLiteral("bom_item_nakliye") << QStringLiteral("bom_item_montaj_isciligi")
         << QStringLiteral("bom_item_montaj_primi");
    return keys;
}

const QHash<QString, QString> &unitTable()
{
    // Holds unit keys, not display text; unitLabel translates them later. Module keys are absent
    // because resolveUnitKey handles them by prefix, and other keys not listed here count in
    // "adet".
    static const QHash<QString, QString> table{
        {QStringLiteral("bom_item_taban_saci"), QStringLiteral("adet")},
        {QStringLiteral("bom_item_tavan_saci"), QStringLiteral("adet")},
        {QStringLiteral("bom_item_kose_direkleri"), QStringLiteral("adet")},
        {QStringLiteral("bom_item_ic_direkler"), QStringLiteral("adet")},
        {QStringLiteral("bom_item_gergi_plakasi"), QStringLiteral("adet")},
        {QStringLiteral("bom_item_ara_gergi_plakasi"), QStringLiteral("adet")},
        {QStringLiteral("bom_item_ara_gergi_saci"), QStringLiteral("m")},
        {QStringLiteral("bom_item_tirmanma_merdiveni"), QStringLiteral("m")},
        {QStringLiteral("bom_item_epdm_conta_18mm"), QStringLiteral("adet")},
        {QStringLiteral("bom_item_epdm_conta_30x30"), QStringLiteral("adet")},
        {QStringLiteral("bom_item_epdm_conta_5x40"), QStringLiteral("m")},
        {QStringLiteral("bom_item_bolt_stainless"), QStringLiteral("takim")},
        {QStringLiteral("bom_item_bolt_galvanized"), QStringLiteral("takim")},
        {QStringLiteral("bom_item_plastik_kaide"), QStringLiteral("adet")},
        {QStringLiteral("bom_item_plastik_kapak"), QStringLiteral("adet")},
        {QStringLiteral("bom_item_conta_yapistirici"), QStringLiteral("adet")},
        {QStringLiteral("bom_item_silikon"), QStringLiteral("adet")},
        {QStringLiteral("bom_item_fittings"), QStringLiteral("takim")},
        {QStringLiteral("bom_item_seviye_hortumu"), QStringLiteral("m")},
        {QStringLiteral("bom_item_sprey_boya"), QStringLiteral("adet")},
    };
    return table;
}

// Cost lines and parts that the list shows in the workshop's own form, or not at all.
const QSet<QString> &skippedKeys()
{
    // The tension plate is not listed because build deals with it in a branch of its own before it
    // consults this set. Adding a key here removes its row from this list only; the PDF layout
    // does not read the set.
    static const QSet<QString> keys{
        kTensionSheetKey,
        QStringLiteral("bom_item_ara_gergi_saci"),
        QStringLiteral("bom_item_ara_gergi_plakasi"),
        QStringLiteral("bom_item_uretim_isciligi"),
        QStringLiteral("bom_item_elektrik"),
        QStringLiteral("bom_item_nakliye"),
        QStringLiteral("bom_item_montaj_isciligi"),
        QStringLiteral("bom_item_montaj_primi"),
        QStringLiteral("bom_item_kaynak_teli"),
    };
    return keys;
}

} // namespace

// Scans the lines anew for each key. The map sorts by key text, so a caller must take the row
// order from its own key list and not from iterating the result. A key given twice just stores the
// same line again.
QMap<QString, BomItem> indexBomItemsByTranslatedName(const QList<BomItem> &items, const QStringList &keys)
{
    QMap<QString, BomItem> index;
    for (const QString &key : keys) {
        const QString name = LabelTranslation::translate(key);
        // Without this test a key that has no translation would match a line with an empty name.
        if (name.isEmpty())
            continue;
        for (const BomItem &item : items) {
            if (item.name == name) {
                index.insert(key, item);
                // Stopping here keeps the first of several lines with the same name; otherwise
                // insert would overwrite it and the last one would win.
                break;
            }
        }
    }
    return index;
}

// ---- formatter ----------------------------------------------------------------------------------

QList<BomItem> OrderWorkshopBomFormatter::visibleItems(const QList<BomItem> &items)
{
    // A line dropped here is missing from any index built on the result, so later code cannot tell
    // it from a material the bill never had.
    QList<BomItem> visible;
    for (const BomItem &item : items) {
        if (isShown(item))
            visible << item;
    }
    return visible;
}

QString OrderWorkshopBomFormatter::formatTotalWeight(const QString &languageCode, double weightKg)
{
    // The negated test sends NaN to the dash as well as zero and negative weights.
    if (!(weightKg > 0))
        return QStringLiteral("-");
    return calculator::TotalSheetWeightDisplay::format(languageCode, weightKg) + QStringLiteral(" kg");
}

// ---- tension sheet faces ------------------------------------------------------------------------

QList<OrderWorkOrderTensionSheetFaceRow> OrderWorkOrderTensionSheetDisplay::faceRows(const QString &languageCode,
                                                                                     const BomCalculatorService &bomService)
{
    const QString unit = faceUnitLabel();
    QList<OrderWorkOrderTensionSheetFaceRow> rows;
    const auto addFace = [&](int count, double lengthM, const char *key) {
        // The count alone decides: 0 or less drops the face, so the result has from zero to two
        // rows. The length is not checked.
        if (count <= 0)
            return;
        rows << OrderWorkOrderTensionSheetFaceRow{
            formatFaceLabel(languageCode, lengthMm(lengthM), QString::fromLatin1(key)),
            formatFaceQuantity(count, languageCode), unit};
    };
    addFace(bomService.workshopTensionSheetFaceACount(), bomService.tensionSheetFaceALengthM(),
            "order_work_order_tension_sheet_face_a_line");
    addFace(bomService.workshopTensionSheetFaceBCount(), bomService.tensionSheetFaceBLengthM(),
            "order_work_order_tension_sheet_face_b_line");
    return rows;
}

QString OrderWorkOrderTensionSheetDisplay::formatFaceQuantity(int count, const QString &languageCode)
{
    return LocaleNumberHelper::format(languageCode, count, 0);
}

QString OrderWorkOrderTensionSheetDisplay::formatFaceLabel(const QString &languageCode, qint64 lengthMm,
                                                           const QString &translationKey)
{
    // A translation without the "{length}" placeholder comes back unchanged, and the label then
    // shows no length.
    return LabelTranslation::translate(translationKey, languageCode)
        .replace(QStringLiteral("{length}"), LocaleNumberHelper::format(languageCode, double(lengthMm), 0));
}

QString OrderWorkOrderTensionSheetDisplay::faceUnitLabel()
{
    const QString unit = LabelTranslation::translate(QStringLiteral("unit_adet"));
    // Falls back to the plain word so that a missing translation does not leave the count without
    // a unit.
    return unit.isEmpty() ? QStringLiteral("adet") : unit;
}

qint64 OrderWorkOrderTensionSheetDisplay::lengthMm(double metres)
{
    // Rounds to the nearest millimetre instead of truncating. A product that lands a hair below
    // 1080 through floating-point error still gives 1080, where a plain cast would give 1079.
    return std::llround(metres * 1000.0);
}

// ---- the material list --------------------------------------------------------------------------

const QStringList &OrderWorkOrderMaterialListBuilder::orderedTranslationKeys()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid and the keys are not rebuilt for each list.
    static const QStringList keys = buildOrderedKeys();
    return keys;
}

QMap<QString, BomItem> OrderWorkOrderMaterialListBuilder::indexItemsByTranslationKey(const QList<BomItem> &items)
{
    return indexBomItemsByTranslatedName(items, orderedTranslationKeys());
}

QString OrderWorkOrderMaterialListBuilder::resolveUnitKey(const QString &key)
{
    // Module keys carry their layer number, so a prefix covers all layers:
    // "bom_item_tam_modul_3_kat" and "bom_item_yarim_modul_1_kat" both give "adet" without a table
    // entry.
    if (key.startsWith(QStringLiteral("bom_item_tam_modul_")) || key.startsWith(QStringLiteral("bom_item_yarim_modul_")))
        return QStringLiteral("adet");
    return unitTable().value(key, QStringLiteral("adet"));
}

QString OrderWorkOrderMaterialListBuilder::unitLabel(const QString &unitKey, const QString &languageCode)
{
    const QString text = LabelTranslation::translate(QStringLiteral("unit_") + unitKey, languageCode);
    return text.isEmpty() ? unitKey : text;
}

QString OrderWorkOrderMaterialListBuilder::displayThickness(const QString &key, double thicknessMm)
{
    // The key is tested before the value, so a post with a thickness of 3 still gets an empty
    // cell.
    if (key == QStringLiteral("bom_item_kose_direkleri") || key == QStringLiteral("bom_item_ic_direkler")
        || key == kTensionPlateKey || key == kTensionSheetKey)
        return QString();
    return formatThickness(thicknessMm);
}

QString OrderWorkOrderMaterialListBuilder::formatThickness(double thicknessMm)
{
    // A missing thickness gives an empty cell rather than "0,0".
    if (!(thicknessMm > 0))
        return QString();
    // QString::number writes a point whatever the locale, so the replacement has one known
    // character to find: 2.5 becomes "2,5" and 3 becomes "3,0".
    return QString::number(thicknessMm, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

OrderWorkOrderMaterialRow OrderWorkOrderMaterialListBuilder::buildWorkshopTensionPlateRow(
    const std::optional<BomItem> &item, const QString &languageCode, const BomCalculatorService &bomService)
{
    // The line supplies only the name; its own quantity is ignored in favour of the workshop
    // count. Without a line the name is translated, so the row appears even when the bill has no
    // plate line.
    return OrderWorkOrderMaterialRow{
        item ? item->name : LabelTranslation::translate(kTensionPlateKey, languageCode), QString(),
        calculator::BomQuantityDisplay::format(languageCode, bomService.workshopTensionPlateCount()),
        unitLabel(QStringLiteral("adet"), languageCode)};
}

QList<OrderWorkOrderMaterialRow>
OrderWorkOrderMaterialListBuilder::buildTensionSheetFaceRows(const QString &languageCode,
                                                             const BomCalculatorService &bomService)
{
    QList<OrderWorkOrderMaterialRow> rows;
    for (const OrderWorkOrderTensionSheetFaceRow &face : OrderWorkOrderTensionSheetDisplay::faceRows(languageCode, bomService))
        rows << OrderWorkOrderMaterialRow{face.label, QString(), face.quantity, face.unit};
    return rows;
}

QList<OrderWorkOrderMaterialRow> OrderWorkOrderMaterialListBuilder::build(const QList<BomItem> &items,
                                                                          const QString &languageCode,
                                                                          const BomCalculatorService &bomService)
{
    const QMap<QString, BomItem> index = indexItemsByTranslationKey(items);
    // Controls both tension branches below: without tension there are neither plate nor sheet
    // rows, whatever lines the bill holds.
    const bool tension = bomService.hasWorkshopTension();
    QList<OrderWorkOrderMaterialRow> rows;
    for (const QString &key : orderedTranslationKeys()) {
        // This one key can expand to two rows, one for each face. The branch ends in continue with
        // or without tension, so the ordinary path below cannot add the bill's own sheet line
        // beside them.
        if (key == kTensionSheetKey) {
            if (tension)
                rows << buildTensionSheetFaceRows(languageCode, bomService);
            continue;
        }
        if (key == kTensionPlateKey) {
            if (tension) {
                const auto found = index.constFind(key);
                rows << buildWorkshopTensionPlateRow(found == index.cend() ? std::nullopt : std::optional(*found),
                                                     languageCode, bomService);
            }
            continue;
        }
        if (skippedKeys().contains(key))
            continue;
        const auto found = index.constFind(key);
        // Repeats the visibility test, so unfiltered lines passed by a caller still give no empty
        // rows.
        if (found == index.cend() || !isShown(*found))
            continue;
        // The label is the matched line's own name, while the thickness rule and the unit are
        // looked up from the key.
        rows << OrderWorkOrderMaterialRow{found->name, displayThickness(key, found->thicknessMm),
                                          calculator::BomQuantityDisplay::format(languageCode, found->quantity,
                                                                                 std::nullopt, key),
                                          unitLabel(resolveUnitKey(key), languageCode)};
    }
    return rows;
}

} // namespace features::orders
