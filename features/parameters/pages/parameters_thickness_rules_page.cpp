/*
 * Edits the steel thicknesses, their prices and the recipe slots that use them as a draft, and
 * writes the rules when the user saves. The model holds the editing state on top of the
 * controller; its changed signal runs rebuild, which discards the column's widgets and builds new
 * ones from the model. Taps start detached coroutines that open a sheet, check isMounted when it
 * returns and only then change the model. save checks rights and validity, persists through the
 * controller and closes the page on success. A refused page stops in the constructor, without
 * controller or model.
 */
#include "features/features_namespace.h"
#include "features/parameters/pages/parameters_thickness_rules_page.h"

#include "common/selection/app_sliding_segmented_control.h"
#include "common/widgets/app_secondary_button_expanded.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_wrap_layout.h"
#include "common/widgets/sheets/app_action_confirm_sheet.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/locale_number_helper.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "features/parameters/controllers/parameters_controller.h"
#include "features/parameters/models/thickness_rules_editor_model.h"
#include "features/parameters/utils/parameters_access_policy.h"
#include "features/parameters/utils/parameters_save_feedback.h"
#include "features/parameters/utils/thickness_rules_format.h"
#include "features/parameters/widgets/inventory_edit_sheet.h"
#include "features/parameters/widgets/parameters_add_button.h"
#include "common/widgets/settings_single_column_page_body.h"
#include "features/parameters/widgets/parameters_section_card.h"
#include "features/parameters/widgets/recipe_value_cell.h"
#include "features/parameters/widgets/settings_save_button.h"
#include "features/parameters/widgets/thickness_chip.h"
#include "features/parameters/widgets/volume_thickness_editor_sheet.h"
#include "features/settings/utils/offer_settings_page_gate.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace features::parameters {

namespace {

constexpr int kSectionSpacing = 14;
constexpr int kChipGap = 8;
constexpr char32_t kResetGlyph = 0xE042;
constexpr char32_t kDeleteGlyph = 0xE872;

QString titleCase(const QString &key)
{
    return LabelTranslation::translateTitleCase(key);
}

// The font is taken from the theme inside followTheme, so it is worked out again from the current
// typography when the theme changes.
QLabel *smallBoldCaption(const QString &text)
{
    auto *label = new QLabel(text);
    VyrelThemeScope::followTheme(label, [label] {
        label->setFont(VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(700).font());
    });
    VyrelThemeScope::colorLabel(label, &VyrelColorScheme::foreground);
    return label;
}

} // namespace

ParametersThicknessRulesPage::ParametersThicknessRulesPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("parametersThicknessRulesPage"));
    body_ = new SettingsSingleColumnPageBody;
    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    VyrelThemeScope::followLanguage(header->titleLabel(), [label = header->titleLabel()] {
        label->setText(titleCase(QStringLiteral("thickness_rules_title")));
    });
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body_, header));
    // Refusal comes once the frame is in place but before controller and model exist. save returns
    // on refused_ before it reaches model_, and rebuild returns while content_ is null.
    if (settings::OfferSettingsPageGate::refuse(this, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                QStringLiteral("parameters_manager_only"))) {
        refused_ = true;
        return;
    }

    // The order matters: the model is built on a reference to the controller, and rebuild needs
    // the model as well as content_ with its layout.
    controller_ = std::make_unique<ParametersController>();
    model_ = std::make_unique<ThicknessRulesEditorModel>(*controller_);
    content_ = new QWidget;
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionSpacing);
    body_->setContent(content_);
    connect(model_.get(), &ThicknessRulesEditorModel::changed, this, &ParametersThicknessRulesPage::rebuild);
    // Texts are translated while the widgets are built, so a language change needs a full rebuild
    // just as a model change does.
    VyrelThemeScope::followLanguage(content_, [this] { rebuild(); });
    rebuild();
}

ParametersThicknessRulesPage::~ParametersThicknessRulesPage()
{
    // The model reads the controller; it goes first.
    model_.reset();
}

QCoro::Task<void> ParametersThicknessRulesPage::open(QWidget *context)
{
    return settings::OfferSettingsPageGate::open(context, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                 QStringLiteral("parameters_manager_only"),
                                                 [] { return new ParametersThicknessRulesPage; });
}

// Tells a resumed coroutine whether it may still act on the page. A page without a route, such as
// one placed directly in another widget, counts as mounted; otherwise the route must be active.
bool ParametersThicknessRulesPage::isMounted() const
{
    const AppRoute *route = AppRoute::of(this);
    return !route || route->isActive();
}

// Builds the whole column from the model's present state. Selection, enabled states and texts are
// set only at creation, so a model change shows up because new widgets replace the old ones.
void ParametersThicknessRulesPage::rebuild()
{
    if (!content_)
        return;
    QLayout *column = content_->layout();
    // takeAt hands over the layout item, so it is deleted here; the stretch at the end has no
    // widget and needs nothing more. Widgets are hidden at once but deleted later, because rebuild
    // can run inside a callback of one of them: the material switch calls setIsChrome, whose
    // change signal leads back here, and the switch must outlive its own callback.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Both lists hold plain pointers to widgets just marked for deletion, so they are emptied
    // before new ones are added.
    inventoryChips_.clear();
    recipeCells_.clear();
    const ThicknessRulesEditorModel &model = *model_;

    AppSlidingSegmentedControl::Options material;
    material.segments = {{QVariant(true), titleCase(QStringLiteral("thickness_rules_material_chrome"))},
                         {QVariant(false), titleCase(QStringLiteral("thickness_rules_material_galvanized"))}};
    material.selected = QVariant(model.isChrome());
    material.onChanged = [this](const QVariant &value) { model_->setIsChrome(value.toBool()); };
    materialSwitch_ = new AppSlidingSegmentedControl(material);
    materialSwitch_->setObjectName(QStringLiteral("thicknessMaterialSwitch"));
    column->addWidget(materialSwitch_);

    column->addWidget(buildInventoryCard());

    // These three slots have fixed keys and do not depend on the selected layer count, unlike the
    // layer card further down.
    const struct {
        const char *caption;
        const char *slot;
    } shared[] = {{"thickness_rules_section_roof", "roofNormal"},
                  {"thickness_rules_tension", "tension"},
                  {"thickness_rules_post", "post"}};
    for (const auto &part : shared) {
        column->addWidget(new ParametersSectionCard({QString::fromLatin1(part.caption), true, true},
                                                    {recipeCell(QString::fromLatin1(part.slot))}));
    }

    AppSlidingSegmentedControl::Options layers;
    layers.compact = true;
    // The number goes in after title casing, so the casing must leave the placeholder {k} in lower
    // case for replace to find it.
    for (int k = 1; k <= 4; ++k)
        layers.segments.append({QVariant(k), titleCase(QStringLiteral("thickness_rules_layer_tab")).replace(QStringLiteral("{k}"), QString::number(k))});
    layers.selected = QVariant(model.selectedK());
    layers.onChanged = [this](const QVariant &value) { model_->setSelectedK(value.toInt()); };
    layerSwitch_ = new AppSlidingSegmentedControl(layers);
    layerSwitch_->setObjectName(QStringLiteral("thicknessLayerSwitch"));
    column->addWidget(layerSwitch_);

    QList<QWidget *> rows;
    const int k = model.selectedK();
    const auto captioned = [this](const QString &caption, const QString &slot) {
        auto *row = new QWidget;
        auto *rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 4, 0, 4);
        rowColumn->setSpacing(6);
        rowColumn->addWidget(smallBoldCaption(caption));
        rowColumn->addWidget(recipeCell(slot));
        return row;
    };
    // Rows run from the highest layer down, with the base last. For k = 3 the slots are those of
    // (3, 3), (3, 2) and (3, 1), then the base slot for 3, four rows in all; for k = 1 there are
    // two.
    for (int n = k; n >= 1; --n) {
        rows.append(captioned(titleCase(QStringLiteral("thickness_rules_layer_middle")).replace(QStringLiteral("{n}"), QString::number(n)),
                              ThicknessRulesFormat::normalLayerSlotKey(k, n)));
    }
    rows.append(captioned(titleCase(QStringLiteral("thickness_rules_section_base")),
                          ThicknessRulesFormat::baseSlotKeyForLayerCount(k)));
    column->addWidget(new ParametersSectionCard({QStringLiteral("thickness_rules_layers_section"), false, false}, rows));

    reset_ = new AppSecondaryButtonExpanded([this] { DetachedTask::start(resetDefaults()); },
                                            model.labelWithMaterial(QStringLiteral("thickness_rules_reset_defaults")));
    reset_->setObjectName(QStringLiteral("thicknessResetDefaults"));
    // Set once per build; a later model change gets a new button with the state worked out afresh.
    reset_->setEnabled(model.canResetCurrentMaterialToDefaults());
    column->addWidget(reset_);

    save_ = new SettingsSaveButton([this] { DetachedTask::start(save()); });
    save_->setObjectName(QStringLiteral("thicknessSave"));
    save_->setSaveAllowed(model.canSave());
    // A rebuild during a running save creates a new button, which takes over the saving state from
    // the page.
    save_->setSaving(saving_);
    column->addWidget(save_);
    // A window taller than the page leaves the space below the save button.
    static_cast<QVBoxLayout *>(column)->addStretch(1);
}

// Creates the cell for one slot and records it with its key in recipeCells_. The tap callback owns
// a copy of the key, since the caller's string may be a temporary.
QWidget *ParametersThicknessRulesPage::recipeCell(const QString &slotKey)
{
    auto *cell = new RecipeValueCell(model_->recipeValueView(slotKey),
                                     [this, slotKey] { DetachedTask::start(editSlot(slotKey)); });
    recipeCells_.append({slotKey, cell});
    return cell;
}

// Shows one chip per thickness in the model's sorted order, or a hint when there are none; the add
// button follows in both cases.
QWidget *ParametersThicknessRulesPage::buildInventoryCard()
{
    const QString language = AppSettings::instance().locale();
    const std::optional<BomPriceParameter> parameter = model_->currentSteelParameter();
    const QList<double> inventory = model_->inventoryMmSorted();
    QList<QWidget *> children;
    if (!inventory.isEmpty()) {
        auto *chips = new QWidget;
        auto *wrap = new AppWrapLayout(kChipGap, kChipGap, chips);
        for (double mm : inventory) {
            // Without a steel parameter the chip still appears, with price 0 in tl, but
            // openInventoryEditor returns early for it.
            const double price = parameter ? parameter->priceForThicknessMm(mm) : 0;
            const PriceCurrency currency = parameter ? parameter->currencyForThicknessMm(mm) : PriceCurrency::tl;
            auto *chip = new ThicknessChip(LocaleNumberHelper::format(language, mm) + QStringLiteral(" mm"),
                                           LocaleNumberHelper::format(language, price)
                                               + ThicknessRulesFormat::priceSuffix(currency, language),
                                           false, ThicknessChipKind::inventory,
                                           [this, mm] { DetachedTask::start(openInventoryEditor(mm)); });
            chip->setObjectName(QStringLiteral("inventoryChip"));
            wrap->addWidget(chip);
            inventoryChips_.append(chip);
        }
        children.append(chips);
    } else {
        auto *hint = new QLabel(LabelTranslation::translate(QStringLiteral("thickness_rules_inventory_empty")));
        hint->setObjectName(QStringLiteral("inventoryEmpty"));
        hint->setWordWrap(true);
        VyrelThemeScope::colorLabel(hint, &VyrelColorScheme::mutedForeground);
        children.append(hint);
    }
    // nullopt tells the editor that this is a new thickness; the chips pass their own mm instead.
    auto *add = new ParametersAddButton(model_->labelWithMaterial(QStringLiteral("thickness_rules_inventory_add")),
                                        [this] { DetachedTask::start(openInventoryEditor(std::nullopt)); }, 12);
    add->setObjectName(QStringLiteral("inventoryAdd"));
    inventoryAdd_ = add;
    children.append(add);
    return new ParametersSectionCard({QStringLiteral("thickness_rules_inventory"), true, true}, children);
}

// Takes the key by value: the cell whose callback supplied it can be deleted by a rebuild while
// the sheet is open, and the coroutine needs the key afterwards.
QCoro::Task<void> ParametersThicknessRulesPage::editSlot(QString slotKey)
{
    const QString language = AppSettings::instance().locale();
    const VolumeAwareThickness current = model_->readVolumeAwareSlot(slotKey);
    const QVariant result =
        co_await whileAlive(this, VolumeThicknessEditorSheet::show(this, model_->inventoryMmSorted(), current, language));
    // A sheet closed without a value gives a QVariant that does not convert, and the slot then
    // keeps what it had.
    if (!isMounted() || !result.canConvert<VolumeAwareThickness>())
        co_return;
    model_->applyVolumeAwareSlot(result.value<VolumeAwareThickness>(), slotKey);
}

// Serves both adding and editing: existingMm is empty for a new thickness and holds the tapped one
// otherwise. It stays in the coroutine until the sheet returns, because the model needs it to know
// which entry is being edited.
QCoro::Task<void> ParametersThicknessRulesPage::openInventoryEditor(std::optional<double> existingMm)
{
    const QString language = AppSettings::instance().locale();
    const std::optional<BomPriceParameter> parameter = model_->currentSteelParameter();
    if (!parameter)
        co_return;
    InventoryEditSheet::Config config;
    config.languageCode = language;
    config.isEdit = existingMm.has_value();
    config.title = model_->labelWithMaterial(QStringLiteral("thickness_rules_inventory_add"));
    config.initialMm = existingMm;
    // An existing thickness starts with its own price and currency, a new one with the parameter's
    // general value and currency.
    config.initialPrice = existingMm ? parameter->priceForThicknessMm(*existingMm) : parameter->value();
    config.initialCurrency = existingMm ? parameter->currencyForThicknessMm(*existingMm) : parameter->currency();
    // Deletion is offered only for an existing thickness that the current recipe does not use.
    // confirmAndDeleteInventoryMm still handles an InUse answer from the model.
    if (existingMm && !model_->isMmUsedInCurrentRecipe(*existingMm)) {
        const double mm = *existingMm;
        // The sheet that asks carries on as before once the deletion ends, whether or not this
        // page went meanwhile.
        config.onDelete = [self = QPointer<ParametersThicknessRulesPage>(this), mm](QWidget *sheet) -> QCoro::Task<void> {
            if (self)
                co_await quietIfOwnerGone(self->confirmAndDeleteInventoryMm(sheet, mm));
        };
    }
    const QVariant result = co_await whileAlive(this, InventoryEditSheet::show(this, config));
    if (!isMounted() || !result.canConvert<InventoryEditResult>())
        co_return;
    const InventoryEditResult edit = result.value<InventoryEditResult>();
    // The typed texts go to the model unparsed. Duplicate is the one outcome answered with an
    // alert here.
    const auto outcome = model_->applyInventoryEdit(existingMm, edit.mmText, edit.priceText, edit.currency);
    if (outcome == ThicknessRulesEditorModel::InventoryEditOutcome::Duplicate)
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("thickness_rules_inventory_duplicate")),
                          AppSnackBarType::alert);
}

// Runs while the edit sheet is open: asks for confirmation, deletes through the model, then closes
// that sheet. Declining leaves both the thickness and the sheet as they were.
QCoro::Task<void> ParametersThicknessRulesPage::confirmAndDeleteInventoryMm(QWidget *sheet, double mm)
{
    // The edit sheet can be gone by the time the question is answered, so it is watched separately
    // from the page.
    const QPointer<QWidget> sheetAlive(sheet);
    const bool confirmed = co_await whileAlive(
        this, showAppActionConfirmSheet(this, AppIconData::duziva(kDeleteGlyph), QStringLiteral("thickness_rules_inventory_delete"),
                                        QStringLiteral("thickness_rules_inventory_delete_title"),
                                        QStringLiteral("thickness_rules_inventory_delete_confirm")));
    if (!confirmed || !isMounted())
        co_return;
    if (model_->deleteInventoryMm(mm) == ThicknessRulesEditorModel::InventoryDeleteOutcome::InUse)
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("thickness_rules_inventory_in_use")),
                          AppSnackBarType::alert);
    // The sheet closes after an InUse alert too. The empty QVariant cannot convert to
    // InventoryEditResult, so openInventoryEditor applies no edit after it.
    if (sheetAlive)
        AppNavigator::popRouteOf(sheetAlive, QVariant());
}

QCoro::Task<void> ParametersThicknessRulesPage::resetDefaults()
{
    // The material name is fixed in the message before the question is shown; the reset itself
    // acts on the material that is current after the answer.
    const QString message = LabelTranslation::translate(QStringLiteral("thickness_rules_reset_defaults_confirm"))
                                .replace(QStringLiteral("{material}"), model_->currentMaterialLabel());
    const bool confirmed = co_await whileAlive(
        this, showAppActionConfirmSheet(this, AppIconData::duziva(kResetGlyph), QStringLiteral("thickness_rules_reset_defaults_action"),
                                        QStringLiteral("thickness_rules_reset_defaults_title"), QString(), message));
    if (!confirmed || !isMounted())
        co_return;
    model_->resetCurrentMaterialToDefaults();
}

// Runs the checks from cheapest to costliest and sets saving_ only when all have passed, so the
// early returns leave nothing to undo.
QCoro::Task<void> ParametersThicknessRulesPage::save()
{
    if (saving_ || refused_)
        co_return;
    // The rights are read at the moment of saving, not when the page opened.
    if (!ParametersAccessPolicy::currentUserCanEditParameters()) {
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("parameters_manager_only")), AppSnackBarType::alert);
        co_return;
    }
    if (!model_->canSave()) {
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("thickness_rules_chip_required")),
                          AppSnackBarType::alert);
        co_return;
    }
    // From here a second tap returns at the top. The button is switched before the first
    // suspension, so it shows the saving state before the write starts.
    saving_ = true;
    save_->setSaving(true);
    co_await whileAlive(this, yieldToUi());
    // caught turns an exception from the write into a value, so the lines that end the saving
    // state still run after a failure.
    const Caught<ParametersController::ThicknessRulesSaveOutcome> saved =
        co_await whileAlive(this, caught(controller_->persistThicknessRules()));
    if (!isMounted())
        co_return;
    saving_ = false;
    // Read from the member again, because a rebuild during the write may have replaced the button
    // that was switched on above.
    if (save_)
        save_->setSaving(false);
    // Must come before saved.value is dereferenced, which is only done when there is no error.
    if (saved.error) {
        AppErrorHandler::presentAfterFrame(saved.error);
        co_return;
    }
    const ParametersController::ThicknessRulesSaveOutcome &outcome = *saved.value;
    // An error key ends the save with its translated message and leaves the page open for
    // correction.
    if (outcome.errorKey) {
        AppSnackBar::show(this, LabelTranslation::translate(*outcome.errorKey), AppSnackBarType::alert);
        co_return;
    }
    // A write the firm's document did not get is not "saved": the page stays with its draft.
    if (outcome.result) {
        if (const auto failure = ParametersSaveFeedback::failureMessage(*outcome.result)) {
            AppSnackBar::show(this, *failure, AppSnackBarType::alert);
            co_return;
        }
    }
    AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("thickness_rules_saved")), AppSnackBarType::info);
    // Reached only when there was no exception, no error key and no failure message; the page
    // closes with true as its result.
    AppNavigator::popRouteOf(this, QVariant(true));
}

} // namespace features::parameters
