/*
 * Builds the text content of an order's workshop sheet: labels, header values and four tables of
 * rows. The builder drops empty bill lines, indexes the rest by translation key and hands that one
 * index to the row functions, which pick their materials from it in a fixed order. A
 * BomCalculatorService made from the order supplies the total weight and the tension counts, which
 * are not read from the bill lines. summaryRows then reuses a finished layout for a list of label
 * and value rows, going back to the order where it needs another form of a value.
 */
#include "features/orders/documents/order_workshop_pdf_layout.h"
#include "features/features_namespace.h"

#include "common/utils/contact_phone_number.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/utils/bom_quantity_display.h"
#include "features/orders/detail/order_detail_display.h"
#include "features/orders/documents/order_tank_dimensions.h"
#include "features/orders/domain/rules/order_work_order_display.h"
#include "features/orders/documents/order_work_order_material_list.h"
#include "core/utils/firm_time.h"

namespace features::orders {

using calculator::BomItem;
using offers::OfferDetailInfoRow;

namespace {

// A misspelt key raises no error: its line is simply not found. The spelling must therefore match
// the keys in the material list's catalogue exactly.
const QString kTensionPlateKey = QStringLiteral("bom_item_gergi_plakasi");
const QString kStainlessBoltKey = QStringLiteral("bom_item_bolt_stainless");
const QString kGalvanizedBoltKey = QStringLiteral("bom_item_bolt_galvanized");
const QString kPlasticBaseKey = QStringLiteral("bom_item_plastik_kaide");
const QString kLadderKey = QStringLiteral("bom_item_tirmanma_merdiveni");

// Serves twice, as part of the index and as the row order of the seal table, so a seal added here
// reaches both.
const QStringList &sealKeys()
{
    static const QStringList keys{QStringLiteral("bom_item_epdm_conta_18mm"), QStringLiteral("bom_item_epdm_conta_30x30"),
                                  QStringLiteral("bom_item_epdm_conta_5x40")};
    return keys;
}

QString moduleKey(bool full, int layer)
{
    // The layer takes the place of %1, so moduleKey(false, 2) is "bom_item_yarim_modul_2_kat".
    return (full ? QStringLiteral("bom_item_tam_modul_%1_kat") : QStringLiteral("bom_item_yarim_modul_%1_kat")).arg(layer);
}

QString translate(const QString &key, const QString &languageCode)
{
    return LabelTranslation::translate(key, languageCode);
}

QString unitOf(const QString &key, const QString &languageCode)
{
    // Goes through the material list's own lookup, so that sheet and list show the same unit for a
    // material.
    return OrderWorkOrderMaterialListBuilder::unitLabel(OrderWorkOrderMaterialListBuilder::resolveUnitKey(key),
                                                        languageCode);
}

QString quantityOf(double quantity, const QString &key, const QString &languageCode)
{
    return calculator::BomQuantityDisplay::format(languageCode, quantity, std::nullopt, key);
}

QString pdfThickness(double thicknessMm, const QString &languageCode)
{
    // Unlike formatThickness of the material list, this follows the language's number format and
    // prints "0" for a missing thickness instead of leaving the cell empty.
    return thicknessMm > 0 ? LocaleNumberHelper::format(languageCode, thicknessMm, 1) : QStringLiteral("0");
}

OrderWorkshopPdfSteelRow steelRow(const QString &key, const BomItem &item, const QString &languageCode)
{
    // The name is translated from the key and not taken from the line, so the row follows
    // languageCode even when the bill's names are in another language.
    return OrderWorkshopPdfSteelRow{translate(key, languageCode), pdfThickness(item.thicknessMm, languageCode),
                                    quantityOf(item.quantity, key, languageCode), unitOf(key, languageCode)};
}

OrderWorkshopPdfAccessoryRow accessoryRow(const QString &key, double quantity, const QString &languageCode)
{
    // Takes a bare quantity instead of a bill line because the right panel also makes rows for
    // materials the bill lacks.
    return OrderWorkshopPdfAccessoryRow{translate(key, languageCode), quantityOf(quantity, key, languageCode),
                                        unitOf(key, languageCode)};
}

// Stored instants are shown on the firm's clock, as on the order's other screens.
QString dateText(const cloud::Timestamp &at, const QString &languageCode)
{
    return OrderDetailDisplay::formatDate(core::FirmTime::dateOf(at), languageCode);
}

} // namespace

QStringList OrderWorkshopPdfLayoutRowValues::rightPanelMaterialKeys(bool isStainless)
{
    // The order here is the order of the accessory rows. Just one of the two bolt kinds is listed,
    // so a bolt line of the other material gets no row.
    return {isStainless ? kStainlessBoltKey : kGalvanizedBoltKey,
            kPlasticBaseKey,
            kLadderKey,
            QStringLiteral("bom_item_plastik_kapak"),
            QStringLiteral("bom_item_fittings"),
            QStringLiteral("bom_item_seviye_hortumu"),
            QStringLiteral("bom_item_sprey_boya"),
            QStringLiteral("bom_item_conta_yapistirici"),
            QStringLiteral("bom_item_silikon")};
}

QMap<QString, BomItem> OrderWorkshopPdfLayoutRows::indexItemsByTranslationKey(const QList<BomItem> &items,
                                                                             bool isStainless)
{
    // A key that a row function looks up has to be listed here; if it were missing, its material
    // would look absent from the bill.
    QStringList keys;
    // The upper bound has to cover the layers that buildLeftPanelSteelRows walks, or the higher
    // modules would vanish from the sheet.
    for (int layer = 1; layer <= 5; ++layer)
        keys << moduleKey(true, layer) << moduleKey(false, layer);
    // The bolt key for the order's material comes in twice, once by name and once through the
    // right panel keys. This does no harm, as the second pass stores the same line under the same
    // key.
    keys << QStringLiteral("bom_item_taban_saci") << QStringLiteral("bom_item_tavan_saci")
         << QStringLiteral("bom_item_kose_direkleri") << QStringLiteral("bom_item_ic_direkler") << kTensionPlateKey
         << sealKeys() << kStainlessBoltKey << kGalvanizedBoltKey
         << OrderWorkshopPdfLayoutRowValues::rightPanelMaterialKeys(isStainless) << QStringLiteral("bom_item_gergi_saci");
    return indexBomItemsByTranslatedName(items, keys);
}

QList<OrderWorkshopPdfSteelRow> OrderWorkshopPdfLayoutRows::buildLeftPanelSteelRows(const QMap<QString, BomItem> &index,
                                                                                    const QString &languageCode)
{
    QList<OrderWorkshopPdfSteelRow> rows;
    // Rows run layer by layer with the full module before the half one. A module line that has
    // weight but no quantity is left out.
    for (int layer = 1; layer <= 5; ++layer) {
        for (const bool full : {true, false}) {
            const QString key = moduleKey(full, layer);
            const auto found = index.constFind(key);
            if (found != index.cend() && found->quantity > 0)
                rows << steelRow(key, *found, languageCode);
        }
    }
    // Unlike the modules, these four need only be in the index, so one with quantity 0 and some
    // weight still gets a row.
    for (const char *key : {"bom_item_taban_saci", "bom_item_tavan_saci", "bom_item_kose_direkleri", "bom_item_ic_direkler"}) {
        const auto found = index.constFind(QString::fromLatin1(key));
        if (found != index.cend())
            rows << steelRow(QString::fromLatin1(key), *found, languageCode);
    }
    return rows;
}

QList<OrderWorkshopPdfSteelRow> OrderWorkshopPdfLayoutRows::buildTensionRows(const QMap<QString, BomItem> &index,
                                                                             const QString &languageCode,
                                                                             const calculator::BomCalculatorService &bomService)
{
    // The calculator decides, not the bill: without tension the table is empty even when a plate
    // line is indexed.
    if (!bomService.hasWorkshopTension())
        return {};
    const auto plate = index.constFind(kTensionPlateKey);
    // A name made only of spaces counts as missing, and the sheet's own translated label takes its
    // place.
    const QString plateLabel = plate != index.cend() && !plate->name.trimmed().isEmpty()
        ? plate->name
        : translate(QStringLiteral("order_workshop_pdf_tension_plate"), languageCode);
    QList<OrderWorkshopPdfSteelRow> rows;
    // The count is the sum of two calculator counts, so 8 and 4 give 12; the quantity of the
    // bill's plate line is ignored. The thickness cell stays empty.
    rows << OrderWorkshopPdfSteelRow{plateLabel, QString(),
                                     quantityOf(bomService.tensionPlateCount() + bomService.araGergiPlateCount(),
                                                kTensionPlateKey, languageCode),
                                     OrderWorkOrderMaterialListBuilder::unitLabel(QStringLiteral("adet"), languageCode)};
    // Sharing faceRows with the material list keeps lengths and counts the same in both. When
    // neither face has sheets, the plate row stands alone.
    for (const OrderWorkOrderTensionSheetFaceRow &face : OrderWorkOrderTensionSheetDisplay::faceRows(languageCode, bomService))
        rows << OrderWorkshopPdfSteelRow{face.label, QString(), face.quantity, face.unit};
    return rows;
}

QList<OrderWorkshopPdfAccessoryRow> OrderWorkshopPdfLayoutRows::buildSealRows(const QMap<QString, BomItem> &index,
                                                                             const QString &languageCode)
{
    QList<OrderWorkshopPdfAccessoryRow> rows;
    for (const QString &key : sealKeys()) {
        const auto found = index.constFind(key);
        // A seal needs a quantity; weight alone does not earn it a row.
        if (found != index.cend() && found->quantity > 0)
            rows << accessoryRow(key, found->quantity, languageCode);
    }
    return rows;
}

QList<OrderWorkshopPdfAccessoryRow> OrderWorkshopPdfLayoutRows::buildRightPanelRows(bool isStainless,
                                                                                   const QMap<QString, BomItem> &index,
                                                                                   const QString &languageCode)
{
    QList<OrderWorkshopPdfAccessoryRow> rows;
    for (const QString &key : OrderWorkshopPdfLayoutRowValues::rightPanelMaterialKeys(isStainless)) {
        const auto found = index.constFind(key);
        const bool indexed = found != index.cend();
        // The bases and the ladder are options; the rest go with every tank and are listed even
        // when the bill lacks them, so the workshop sees the gap.
        if (!indexed && (key == kPlasticBaseKey || key == kLadderKey))
            continue;
        // A missing line is written with quantity 0. A bill without the "bom_item_silikon" line
        // still gives that row, while one without the ladder gives no ladder row.
        rows << accessoryRow(key, indexed ? found->quantity : 0.0, languageCode);
    }
    return rows;
}

OrderWorkshopPdfSheetLayout OrderWorkshopPdfLayoutBuilder::build(const QList<BomItem> &items, const QString &languageCode,
                                                                 const Order &order, const QString &preparedByName)
{
    // Filtering has to come before indexing: a ladder line with neither quantity nor weight is
    // then absent from the index and its row is dropped, instead of appearing with 0.
    const QList<BomItem> visible = OrderWorkshopBomFormatter::visibleItems(items);
    const QMap<QString, BomItem> index = OrderWorkshopPdfLayoutRows::indexItemsByTranslationKey(visible, order.isStainless);
    // Weights and counts only: no unit prices.
    const calculator::BomCalculatorService tank(OrderTankDimensions::toTankParameters(order),
                                                core::AppSettings::instance().thicknessRules(), std::nullopt,
                                                order.thicknessSnapshot);
    // Captures languageCode by reference, so the lambda must not outlive this call.
    const auto label = [&languageCode](const char *key) { return translate(QString::fromLatin1(key), languageCode); };

    OrderWorkshopPdfSheetLayout layout;
    // Kept as a key rather than text. It has to be set before the title below, which puts its
    // translation in place of "{material}".
    layout.steelSectionKey = order.isStainless ? QStringLiteral("order_workshop_pdf_section_stainless")
                                               : QStringLiteral("order_workshop_pdf_section_galvanized");
    layout.documentTitlePrimary = label("order_workshop_pdf_document_title_primary");
    layout.documentTitleMaterial = label("order_workshop_pdf_document_title_material")
                                       .replace(QStringLiteral("{material}"), translate(layout.steelSectionKey, languageCode));
    layout.volumeLabel = label("order_workshop_pdf_volume");
    layout.dimensionsLabel = label("order_workshop_pdf_dimensions_cm");
    layout.workOrderNumberLabel = label("order_detail_work_order_number");
    layout.dateLabel = label("order_workshop_pdf_date");
    layout.offerNumberLabel = label("order_workshop_pdf_offer_number");
    layout.offerDateLabel = label("order_workshop_pdf_offer_date");
    layout.customerLabel = label("create_offer_customer_title");
    layout.preparedByLabel = label("order_workshop_pdf_prepared_by");
    layout.totalSteelWeightLabel = label("order_workshop_pdf_total_steel_weight");
    layout.contactLabel = label("order_workshop_pdf_contact");
    layout.phoneLabel = label("order_workshop_pdf_phone");
    layout.addressLabel = label("offer_company_profile_address");
    layout.specialNotesLabel = label("order_detail_special_notes");

    layout.volumeValue = LocaleNumberHelper::format(languageCode, order.volume, 2) + QStringLiteral(" m³");
    layout.dimensionsValue = OrderTankDimensionsDisplay::formatWorkshopDimensionsCell(order, languageCode);
    layout.workOrderNumberValue = OrderWorkOrderDisplay::localizedLabel(order);
    layout.workOrderNumberBare = OrderWorkOrderDisplay::numberLabel(order);
    // An order without an approval time shows the day it was created; the offer date below falls
    // back to that same day.
    layout.dateValue = dateText(order.approvedAt.value_or(order.createdAt), languageCode);
    layout.offerNumberValue = order.sourceOfferNumber;
    layout.offerDateValue = dateText(order.sourceOfferDate.value_or(order.createdAt), languageCode);
    layout.customerValue = order.customerTitle;
    // Trimming serves the test only; a name that passes is stored as it was given.
    layout.preparedByValue = preparedByName.trimmed().isEmpty() ? QStringLiteral("-") : preparedByName;
    // The weight is calculated from the order's module counts with the thickness rules and the
    // order's thickness snapshot. It is not a sum over the bill lines, so editing those lines does
    // not change it.
    layout.totalSteelWeightValue = OrderWorkshopBomFormatter::formatTotalWeight(languageCode, tank.totalSheetWeightKg());
    layout.contactValue = order.contactName;
    layout.phoneValue = ContactPhoneNumber::formatForDisplay(order.contactPhone);
    // The address value holds only the city, with a dash when that is blank.
    const QString city = order.city.trimmed();
    layout.addressValue = city.isEmpty() ? QStringLiteral("-") : city;
    const QString notes = order.specialNotes.trimmed();
    // Notes of nothing but spaces leave the field at its default, so the layout does not carry
    // blank text as if it were a note.
    if (!notes.isEmpty())
        layout.specialNotesValue = notes;

    // The index must be built by now, as the four row functions share it. Only the tension rows
    // also need the calculator, for their counts and lengths.
    layout.steelRows = OrderWorkshopPdfLayoutRows::buildLeftPanelSteelRows(index, languageCode);
    layout.tensionRows = OrderWorkshopPdfLayoutRows::buildTensionRows(index, languageCode, tank);
    layout.sealRows = OrderWorkshopPdfLayoutRows::buildSealRows(index, languageCode);
    layout.accessoryRows = OrderWorkshopPdfLayoutRows::buildRightPanelRows(order.isStainless, index, languageCode);
    return layout;
}

// The layout must have been built from the same order and language, because its texts are mixed
// here with others made directly from the order.
QList<OfferDetailInfoRow> OrderWorkOrderDetailDisplay::summaryRows(const OrderWorkshopPdfSheetLayout &layout,
                                                                  const QString &languageCode, const Order &order)
{
    const auto row = [](const QString &label, const QString &value, bool emphasized = false) {
        return OfferDetailInfoRow{label, value, emphasized, false, std::nullopt};
    };
    QList<OfferDetailInfoRow> rows;
    // The size is formatted anew instead of taken from layout.dimensionsValue, since that text may
    // already carry the module configuration in brackets, which gets its own row below.
    rows << row(layout.volumeLabel, layout.volumeValue)
         << row(layout.dimensionsLabel,
                OrderTankDimensionsDisplay::formatTankSizeM(order, languageCode).value_or(QStringLiteral("-")));
    // A legacy order has no module counts, so the row is left out rather than filled with zeros.
    if (order.hasModuleConfiguration)
        rows << row(translate(QStringLiteral("offer_detail_module_config"), languageCode),
                    OrderTankDimensionsDisplay::formatModuleConfiguration(order, languageCode));
    // Only the work-order number is emphasized. The phone row is given the order's own
    // contactPhone, not the display text in layout.phoneValue.
    rows << row(layout.workOrderNumberLabel, layout.workOrderNumberValue, true) << row(layout.dateLabel, layout.dateValue)
         << row(layout.offerNumberLabel, layout.offerNumberValue) << row(layout.offerDateLabel, layout.offerDateValue)
         << row(layout.customerLabel, layout.customerValue) << row(layout.preparedByLabel, layout.preparedByValue)
         << row(translate(QStringLiteral("order_work_order_contact"), languageCode), layout.contactValue)
         << OfferDetailInfoRow::contactPhone(translate(QStringLiteral("order_work_order_phone"), languageCode),
                                             order.contactPhone);
    // Blank notes add no row, so the list then ends with the phone.
    const QString notes = order.specialNotes.trimmed();
    if (!notes.isEmpty())
        rows << row(translate(QStringLiteral("order_detail_special_notes"), languageCode), notes);
    return rows;
}

} // namespace features::orders
