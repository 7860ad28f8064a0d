#pragma once

#include "core/models/bom_price_parameter.h"
#include "core/models/thickness_rules.h"
#include "features/features_namespace.h"
#include "features/parameters/models/base_volume_rule_texts.h"
#include "features/parameters/models/recipe_value_view.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

namespace features::parameters {

class ParametersController;

// What the thickness rules page edits, without its widgets: the sixteen recipe slots of both
// materials as texts (a fixed thickness, or the steps of a volume ladder), the steel sheet
// inventories, and the state the page opened with. Every slot change rebuilds the controller's
// draft of both materials at once; nothing is stored until the page saves through the
// controller.
//
// The official-project tables are not edited here, and a rebuilt draft keeps the values stored
// for the firm rather than the built-in ones, so saving a slot never rewrites them.
class ThicknessRulesEditorModel : public QObject {
    Q_OBJECT

public:
    enum class InventoryEditOutcome { Applied, Ignored, Duplicate };
    enum class InventoryDeleteOutcome { Deleted, Ignored, InUse };

    // Reads the controller's draft as it is now; that is also the state nothing counts as
    // changed against.
    explicit ThicknessRulesEditorModel(ParametersController &controller, QObject *parent = nullptr);

    ParametersController &controller() const { return controller_; }

    bool isChrome() const { return isChrome_; }
    void setIsChrome(bool isChrome);
    int selectedK() const { return selectedK_; }
    void setSelectedK(int layerCount);
    QString currentSteelKey() const;
    // The translated name of the selected material.
    QString currentMaterialLabel() const;
    // The key's translation with "{material}" filled in, in title case.
    QString labelWithMaterial(const QString &key) const;

    bool slotIsLadder(bool chrome, const QString &slotKey) const;
    QString fixedText(bool chrome, const QString &slotKey) const;
    QList<BaseVolumeRuleTexts> ladder(bool chrome, const QString &slotKey) const;

    // The profile the page's texts give; a slot that is not a number takes the built-in
    // default's value.
    MaterialThicknessProfile buildProfile(bool chrome) const;
    MaterialThicknessProfile currentDraftProfile() const { return buildProfile(isChrome_); }

    bool hasThicknessRulesChanges() const;
    // Something changed, every steel price is valid and every thickness the recipe can give has
    // a price in its material's inventory.
    bool canSave() const;
    bool canResetCurrentMaterialToDefaults() const;

    RecipeValueView recipeValueView(const QString &slotKey) const;
    // The slot of the selected material as the ladder sheet starts from.
    VolumeAwareThickness readVolumeAwareSlot(const QString &slotKey) const;
    void applyVolumeAwareSlot(const VolumeAwareThickness &value, const QString &slotKey);
    // Every slot of the selected material back to the built-in recipe; the other material and
    // the inventories stay as they are.
    void resetCurrentMaterialToDefaults();

    std::optional<BomPriceParameter> currentSteelParameter() const;
    // The selected material's inventory thicknesses, ascending.
    QList<double> inventoryMmSorted() const;
    bool isMmUsedInCurrentRecipe(double mm) const;
    // Adds a thickness (no `existingMm`) or changes the price of one. Texts are in the current
    // language; a thickness not above 0 or a negative price is ignored.
    InventoryEditOutcome applyInventoryEdit(std::optional<double> existingMm, const QString &mmText,
                                            const QString &priceText, PriceCurrency currency);
    InventoryDeleteOutcome deleteInventoryMm(double mm);

    // Both absent, or the same base price and currency and the same price and currency at
    // every canonical thickness.
    static bool steelParamsEqual(const std::optional<BomPriceParameter> &a, const std::optional<BomPriceParameter> &b);
    // Every thickness the profile gives (official ones included) has a price in the parameter.
    static bool profileUsesOnlyInventory(const MaterialThicknessProfile &profile,
                                         const std::optional<BomPriceParameter> &parameter);

Q_SIGNALS:
    void changed();

private:
    struct MaterialSlots {
        QHash<QString, QString> fixed;
        QHash<QString, QList<BaseVolumeRuleTexts>> ladders;
    };

    MaterialSlots &slotsOf(bool chrome) { return chrome ? chrome_ : galvanized_; }
    const MaterialSlots &slotsOf(bool chrome) const { return chrome ? chrome_ : galvanized_; }
    void fillSlots(MaterialSlots &slotTexts, const MaterialThicknessProfile &profile, const QString &languageCode);
    // A profile with the slots of `slotTexts` and the official tables of `officialSource`.
    MaterialThicknessProfile buildProfileFrom(const MaterialSlots &slotTexts, const MaterialThicknessProfile &fallback,
                                              const MaterialThicknessProfile &officialSource) const;
    const MaterialThicknessProfile &storedProfile(bool chrome) const;
    std::optional<BomPriceParameter> draftSteelParameter(const QString &key) const;
    // The controller's draft from the page's texts, then every steel price's validity.
    void rebuildDraft();
    // The texts are numbers in the language they were written in; after a language change they
    // are rewritten in the new one, or they would be read in the wrong notation ("1.5" is no
    // number in Turkish) and the recipe would silently lose its values.
    void relocalize();
    static QString languageCode();

    ParametersController &controller_;
    bool isChrome_ = true;
    int selectedK_ = 1;
    MaterialSlots chrome_;
    MaterialSlots galvanized_;
    QString textsLanguage_;
    ThicknessRules baselineRules_;
    QMap<QString, BomPriceParameter> baselineSteelParams_;
};

} // namespace features::parameters
