#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

namespace common {
class AppSecondaryButtonExpanded;
class AppSlidingSegmentedControl;
} // namespace common

namespace common { class SettingsSingleColumnPageBody; }

namespace features::parameters {

class ParametersController;
class RecipeValueCell;
class SettingsSaveButton;
class ThicknessChip;
class ThicknessRulesEditorModel;

// The sheet-thickness recipe of both materials with their steel sheet inventories. Every slot
// is a fixed thickness or a volume ladder edited in a sheet; the inventory lists the
// thicknesses that exist with their price per kilogram. Nothing is stored until save, which
// writes the recipe and the two steel prices together; going back drops the draft.
class ParametersThicknessRulesPage : public QWidget {
    Q_OBJECT

public:
    explicit ParametersThicknessRulesPage(QWidget *parent = nullptr);
    ~ParametersThicknessRulesPage() override;

    // Pushes the page, for managers and the root user only.
    static QCoro::Task<void> open(QWidget *context);

    ThicknessRulesEditorModel *model() const { return model_.get(); }
    bool isSaving() const { return saving_; }

    // The visible parts as they are now (rebuilt after every change).
    AppSlidingSegmentedControl *materialSwitch() const { return materialSwitch_; }
    AppSlidingSegmentedControl *layerSwitch() const { return layerSwitch_; }
    QList<ThicknessChip *> inventoryChips() const { return inventoryChips_; }
    QWidget *inventoryAddButton() const { return inventoryAdd_; }
    // The recipe cells shown, with their slot keys, top to bottom.
    QList<QPair<QString, RecipeValueCell *>> recipeCells() const { return recipeCells_; }
    AppSecondaryButtonExpanded *resetButton() const { return reset_; }
    SettingsSaveButton *saveButton() const { return save_; }

    // The user's actions, as the cells and buttons run them.
    QCoro::Task<void> editSlot(QString slotKey);
    QCoro::Task<void> openInventoryEditor(std::optional<double> existingMm);
    QCoro::Task<void> resetDefaults();
    QCoro::Task<void> save();

private:
    void rebuild();
    QWidget *buildInventoryCard();
    QWidget *recipeCell(const QString &slotKey);
    QCoro::Task<void> confirmAndDeleteInventoryMm(QWidget *sheet, double mm);
    bool isMounted() const;

    std::unique_ptr<ParametersController> controller_;
    std::unique_ptr<ThicknessRulesEditorModel> model_;
    SettingsSingleColumnPageBody *body_;
    QWidget *content_ = nullptr;
    bool saving_ = false;
    bool refused_ = false;
    AppSlidingSegmentedControl *materialSwitch_ = nullptr;
    AppSlidingSegmentedControl *layerSwitch_ = nullptr;
    QList<ThicknessChip *> inventoryChips_;
    QWidget *inventoryAdd_ = nullptr;
    QList<QPair<QString, RecipeValueCell *>> recipeCells_;
    AppSecondaryButtonExpanded *reset_ = nullptr;
    SettingsSaveButton *save_ = nullptr;
};

} // namespace features::parameters
