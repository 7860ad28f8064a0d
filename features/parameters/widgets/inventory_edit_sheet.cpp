/*
 * Builds a form whose state is two text fields and currency_, and compares it with config_ to
 * decide which buttons work. Edits to either field and setCurrency end in refresh, which asks
 * canConfirm, and through it hasChanges, whether Save is enabled. save and Cancel close the route
 * with or without an InventoryEditResult, while runDelete awaits the config's callback and holds
 * busy_ meanwhile. show wraps the form in a frame and hands it the buttons, which are not in the
 * form's own layout.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/inventory_edit_sheet.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/selection/app_sliding_segmented_control.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_form_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "core/utils/locale_number_helper.h"
#include "features/parameters/utils/price_parameter_value_validator.h"
#include "features/parameters/utils/thickness_rules_format.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::parameters {

namespace {

constexpr char32_t kDeleteGlyph = 0xE872;

QString titleCase(const QString &key)
{
    return LabelTranslation::translateTitleCase(key);
}

QString currencyCode(PriceCurrency currency)
{
    // With no default case, a compiler that checks enum switches can point out a new currency
    // here; tl, like a value outside the enum, falls to the last return.
    switch (currency) {
    case PriceCurrency::usd:
        return QStringLiteral("USD");
    case PriceCurrency::eur:
        return QStringLiteral("EUR");
    case PriceCurrency::tl:
        break;
    }
    return QStringLiteral("TL");
}

} // namespace

// config_ is declared before currency_ and so is filled first, which lets currency_ start from
// config_.initialCurrency after the parameter has been moved from. The member order in the header
// must stay that way.
InventoryEditSheet::InventoryEditSheet(Config config, QWidget *parent)
    : QWidget(parent)
    , config_(std::move(config))
    , currency_(config_.initialCurrency)
{
    setObjectName(QStringLiteral("inventoryEditSheet"));
    const QString language = config_.languageCode;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *currencyCaption = new QLabel(titleCase(QStringLiteral("thickness_rules_currency_label")));
    VyrelThemeScope::followTheme(currencyCaption, [currencyCaption] {
        currencyCaption->setFont(VyrelThemeScope::current().typography.step(4).withSize(11).withWeight(500).font());
    });
    VyrelThemeScope::colorLabel(currencyCaption, &VyrelColorScheme::mutedForeground);
    column->addWidget(currencyCaption);

    AppSlidingSegmentedControl::Options currencyOptions;
    // The segments carry the enum as an int and onChanged casts it back, so the selected value and
    // setCurrency must use the same int form.
    for (PriceCurrency currency : {PriceCurrency::tl, PriceCurrency::usd, PriceCurrency::eur})
        currencyOptions.segments.append({QVariant::fromValue(static_cast<int>(currency)), currencyCode(currency)});
    currencyOptions.selected = QVariant::fromValue(static_cast<int>(currency_));
    currencyOptions.onChanged = [this](const QVariant &value) { setCurrency(static_cast<PriceCurrency>(value.toInt())); };
    currencyControl_ = new AppSlidingSegmentedControl(currencyOptions);
    currencyControl_->setObjectName(QStringLiteral("inventoryCurrency"));
    column->addWidget(currencyControl_);

    AppLabeledTextField::Options mmOptions;
    mmOptions.label = titleCase(QStringLiteral("thickness_rules_inventory_mm_label"));
    mmOptions.keyboardType = AppKeyboardType::numberDecimal;
    mmOptions.textAlignment = Qt::AlignRight;
    mmOptions.suffixText = QStringLiteral(" mm");
    // The thickness is locked when editing, and hasChanges relies on that by leaving this field
    // out in edit mode.
    mmOptions.enabled = !config_.isEdit;
    mmOptions.errorsAreTranslationKeys = true;
    mmOptions.validator = [language](const QString &text) { return ThicknessRulesFormat::positiveValidator(text, language); };
    mmOptions.onChanged = [this](const QString &) { refresh(); };
    mm_ = new AppLabeledTextField(mmOptions);
    mm_->setObjectName(QStringLiteral("inventoryMmField"));
    if (config_.initialMm)
        mm_->setText(LocaleNumberHelper::format(language, *config_.initialMm));

    AppLabeledTextField::Options priceOptions;
    priceOptions.label = titleCase(QStringLiteral("thickness_rules_inventory_price_label"));
    priceOptions.keyboardType = AppKeyboardType::numberDecimal;
    priceOptions.textAlignment = Qt::AlignRight;
    priceOptions.suffixText = ThicknessRulesFormat::priceSuffix(currency_, language);
    priceOptions.errorsAreTranslationKeys = true;
    priceOptions.validator = [](const QString &text) { return PriceParameterValueValidator::validateKey(text); };
    priceOptions.onChanged = [this](const QString &) { refresh(); };
    price_ = new AppLabeledTextField(priceOptions);
    price_->setObjectName(QStringLiteral("inventoryPriceField"));
    price_->setText(LocaleNumberHelper::format(language, config_.initialPrice));

    auto *fields = new QHBoxLayout;
    fields->setSpacing(10);
    fields->addWidget(mm_, 1);
    fields->addWidget(price_, 1);
    column->addLayout(fields);

    save_ = new AppLoadingPrimaryButton(false, [this] { save(); }, titleCase(QStringLiteral("save")));
    save_->setObjectName(QStringLiteral("inventorySave"));
    cancel_ = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this, QVariant()); },
                                     titleCase(QStringLiteral("cancel")), std::nullopt, false, true);
    cancel_->setObjectName(QStringLiteral("inventoryCancel"));
    if (config_.onDelete) {
        delete_ = new AppDestructiveSecondaryButton([this] { DetachedTask::start(runDelete()); },
                                                    titleCase(QStringLiteral("thickness_rules_inventory_delete")),
                                                    AppIconData::duziva(kDeleteGlyph));
        delete_->setObjectName(QStringLiteral("inventoryDelete"));
    }
    // Sets the buttons' first state; refresh reads both fields and the buttons, so all of them
    // must exist by now.
    refresh();
}

QFuture<QVariant> InventoryEditSheet::show(QWidget *context, Config config)
{
    return AppFormSheet::show(context, [config](QWidget *) -> QWidget * {
        auto *sheet = new InventoryEditSheet(config);
        return new AppFormSheetFrame(sheet->sheetTitle(), sheet, {sheet->saveButton(), sheet->cancelButton()},
                                     sheet->deleteButton());
    });
}

QString InventoryEditSheet::sheetTitle() const
{
    return config_.isEdit ? titleCase(QStringLiteral("thickness_rules_inventory_edit")) : config_.title;
}

// Serves the segmented control's callback and outside callers alike; for the latter, setSelected
// moves the control to the new currency.
void InventoryEditSheet::setCurrency(PriceCurrency currency)
{
    currency_ = currency;
    currencyControl_->setSelected(QVariant::fromValue(static_cast<int>(currency)));
    // The price field's suffix follows the currency; the field is rebuilt only in its suffix.
    if (auto *suffix = price_->findChild<QLabel *>(QStringLiteral("suffixText")))
        suffix->setText(ThicknessRulesFormat::priceSuffix(currency, config_.languageCode));
    refresh();
}

// Compares parsed numbers, so another spelling of the same number is no change. A price that
// doesn't parse gives an empty optional, which differs from the initial price and counts as a
// change; canConfirm checks validity separately. When adding without initialMm, an unparsed
// thickness equals the empty optional and is no change, while a typed 3 is one.
bool InventoryEditSheet::hasChanges() const
{
    if (currency_ != config_.initialCurrency)
        return true;
    const auto price = LocaleNumberHelper::tryParse(price_->text().trimmed(), config_.languageCode);
    if (price != std::optional<double>(config_.initialPrice))
        return true;
    if (!config_.isEdit) {
        const auto mm = LocaleNumberHelper::tryParse(mm_->text().trimmed(), config_.languageCode);
        return mm != config_.initialMm;
    }
    return false;
}

bool InventoryEditSheet::canConfirm() const
{
    // The validators return an error key, so a result that tests false means valid text.
    // hasChanges is reached once both texts pass.
    return !ThicknessRulesFormat::positiveValidator(mm_->text(), config_.languageCode)
        && !PriceParameterValueValidator::validateKey(price_->text()) && hasChanges();
}

void InventoryEditSheet::save()
{
    // Asked again because save is public and can be called while the button is disabled.
    if (!canConfirm() || busy_)
        return;
    // Both results are stored before the test, so the price field validates even when the
    // thickness fails; joining the calls with && would skip it.
    const bool mmValid = mm_->validate();
    const bool priceValid = price_->validate();
    if (!mmValid || !priceValid)
        return;
    AppNavigator::popRouteOf(this, QVariant::fromValue(InventoryEditResult{mm_->text(), price_->text(), currency_}));
}

QCoro::Task<void> InventoryEditSheet::runDelete()
{
    if (!config_.onDelete || busy_)
        co_return;
    // Set before the await so that, while the deletion runs, save and a second runDelete return
    // early and refresh disables all the buttons.
    busy_ = true;
    refresh();
    const Caught<void> deleted = co_await whileAlive(this, caught(config_.onDelete(this)));
    // caught puts a failure in deleted.error, so busy_ is cleared and the buttons come back on
    // failure too. Success closes nothing here; onDelete received the sheet for that.
    busy_ = false;
    refresh();
    if (deleted.error)
        AppErrorHandler::presentAfterFrame(deleted.error);
}

void InventoryEditSheet::refresh()
{
    save_->setEnabled(canConfirm() && !busy_);
    cancel_->setEnabled(!busy_);
    if (delete_)
        delete_->setEnabled(!busy_);
}

} // namespace features::parameters
