/*
 * Offers a list of thicknesses as chips without storing a selection: the chosen value is whatever
 * the currentText_ callback returns at the moment. A tap reports the option through onSelected_,
 * then refresh marks the chips and validate updates the error line, both from text read anew. The
 * owner must therefore have changed its text by the time onSelected_ returns, or the old chip
 * stays marked.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/inline_thickness_picker.h"

#include "common/widgets/app_wrap_layout.h"
#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/parameters/models/volume_thickness_editor_model.h"
#include "features/parameters/utils/thickness_rules_format.h"
#include "features/parameters/widgets/thickness_chip.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::parameters {

namespace {
constexpr int kChipGap = 6;
} // namespace

InlineThicknessPicker::InlineThicknessPicker(QList<double> options, QString languageCode,
                                             std::function<QString()> currentText,
                                             std::function<void(double)> onSelected, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , languageCode_(std::move(languageCode))
    , currentText_(std::move(currentText))
    , onSelected_(std::move(onSelected))
{
    setObjectName(QStringLiteral("inlineThicknessPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (options_.isEmpty()) {
        auto *hint = new QLabel;
        hint->setObjectName(QStringLiteral("thicknessPickerEmpty"));
        hint->setWordWrap(true);
        VyrelThemeScope::translateLabel(hint, QStringLiteral("thickness_rules_inventory_empty"));
        VyrelThemeScope::colorLabel(hint, &VyrelColorScheme::mutedForeground);
        column->addWidget(hint);
        // Without options neither the chips nor the error line are built, so the code below may
        // count on at least one option.
        return;
    }
    chipArea_ = new QWidget;
    auto *wrap = new AppWrapLayout(kChipGap, kChipGap, chipArea_);
    for (double option : options_) {
        auto *chip = new ThicknessChip(ThicknessRulesFormat::mmLabel(option, languageCode_), std::nullopt, false,
                                       ThicknessChipKind::option, [this, option] {
                                           // An empty std::function throws when called, hence the
                                           // test here and those on currentText_.
                                           if (onSelected_)
                                               onSelected_(option);
                                           refresh();
                                           validate();
                                       });
        wrap->addWidget(chip);
        chips_.append(chip);
    }
    column->addWidget(chipArea_);
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("thicknessPickerError"));
    error_->setHidden(true);
    VyrelThemeScope::followTheme(error_, [this] {
        QPalette palette = error_->palette();
        palette.setColor(QPalette::WindowText, AppUiColorConstants::inputError());
        error_->setPalette(palette);
        error_->setFont(VyrelThemeScope::current().typography.step(4).withSize(11).withWeight(400).font());
    });
    column->addWidget(error_);
    // Marks the chip for a value already in the text. Validation is left out, so no error shows
    // before the first tap or an outside call of validate.
    refresh();
}

void InlineThicknessPicker::refresh()
{
    // A missing callback, blank text and text that does not parse all become 0, and the test for
    // current > 0 below then leaves every chip unmarked.
    const double current = LocaleNumberHelper::tryParse(currentText_ ? currentText_().trimmed() : QString(), languageCode_)
                               .value_or(0);
    // Chips and options share their index, as the constructor appends one chip per option in
    // order. Options that normalise to the same thickness are marked together.
    for (qsizetype i = 0; i < chips_.size(); ++i)
        chips_.at(i)->setSelected(current > 0 && ThicknessRulesFormat::mmEquals(options_.at(i), current));
}

bool InlineThicknessPicker::validate()
{
    // With no error line there were no options to choose from, so the picker cannot count as
    // valid.
    if (!error_)
        return false;
    const auto error = VolumeThicknessEditorModel::pickerError(currentText_ ? currentText_() : QString(), options_,
                                                               languageCode_);
    // The error is a translation key, put into the picker's own language and not the current one;
    // a valid text clears and hides the line again.
    error_->setText(error ? LabelTranslation::translate(*error, languageCode_) : QString());
    error_->setHidden(!error);
    return !error;
}

} // namespace features::parameters
