/*
 * Keeps a note field and a row of preset buttons in step, with the field's text as the only source
 * of truth. Typing and pressing a preset both end in edited(), which works out the matching preset
 * again, rebuilds the buttons if the match has changed, and then reports the text to the owner.
 * The highlight is always derived from the text, so a preset typed by hand lights up just like a
 * pressed one.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/widgets/assembly_plan_day_block_note_field.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/inputs/isolate_vyrel_field_semantics.h"
#include "common/widgets/app_wrap_layout.h"
#include "common/widgets/vyrel_button.h"
#include "core/localization/label_translation.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace features::assembly_plan {

namespace {

// Which preset the note reads as; empty when none. The first of two alike presets wins.
QString matchingPreset(const QString &note)
{
    // Surrounding spaces are ignored, but case and inner spacing must agree with the translation
    // in the current language. A note saved in another language therefore stays as free text with
    // no preset highlighted.
    const QString trimmed = note.trimmed();
    for (const QString &key : AssemblyPlanDayBlockNoteField::presetKeys()) {
        if (LabelTranslation::translate(key) == trimmed)
            return key;
    }
    return QString();
}

} // namespace

const QStringList &AssemblyPlanDayBlockNoteField::presetKeys()
{
    // This order is also the order of the buttons and decides which of two equal translations
    // wins.
    static const QStringList keys = {
        QStringLiteral("assembly_plan_day_block_note_holiday"),
        QStringLiteral("assembly_plan_day_block_note_crew_unavailable"),
        QStringLiteral("assembly_plan_day_block_note_training_meeting"),
        QStringLiteral("assembly_plan_day_block_note_maintenance_service"),
        QStringLiteral("assembly_plan_day_block_note_no_logistics"),
        QStringLiteral("assembly_plan_day_block_note_weather"),
        QStringLiteral("assembly_plan_day_block_note_material_delay"),
    };
    return keys;
}

AssemblyPlanDayBlockNoteField::AssemblyPlanDayBlockNoteField(const QString &note, const QString &label,
                                                             std::function<void(const QString &)> onChanged, QWidget *parent)
    : QWidget(parent)
    , onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("assemblyPlanDayBlockNoteField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    presets_ = new QWidget;
    presets_->setObjectName(QStringLiteral("assemblyPlanDayBlockPresets"));
    presetLayout_ = new AppWrapLayout(8, 8, presets_);
    column->addWidget(presets_);

    AppLabeledTextField::Options options;
    options.label = label;
    options.capitalization = AppTextCapitalization::sentences;
    options.inputAction = AppTextInputAction::done;
    // The layout makes the field a child of this widget, so the captured pointer stays valid as
    // long as the field can report edits.
    options.onChanged = [this](const QString &) { edited(); };
    field_ = new AppLabeledTextField(options);
    field_->setObjectName(QStringLiteral("assemblyPlanReservationNote"));
    field_->setText(note);
    isolateVyrelFieldSemantics(field_->editor(), label);
    column->addWidget(field_);
    // Must come before rebuildPresets(), which reads highlighted_ to choose each button's variant.
    highlighted_ = matchingPreset(note);
    rebuildPresets();
}

QString AssemblyPlanDayBlockNoteField::note() const { return field_->text(); }

void AssemblyPlanDayBlockNoteField::choosePreset(const QString &key)
{
    // Writes the translated text, not the key, so note() returns what the user sees.
    field_->setText(LabelTranslation::translate(key));
    edited();
}

void AssemblyPlanDayBlockNoteField::edited()
{
    const QString match = matchingPreset(field_->text());
    // Most keystrokes leave the match as it was and skip the rebuild. Adding a letter to a
    // matching note changes the match from its key to empty and rebuilds once; further letters
    // keep it empty and do nothing. The empty-list test still builds the row if there are no
    // buttons yet.
    if (match != highlighted_ || buttons_.isEmpty()) {
        highlighted_ = match;
        rebuildPresets();
    }
    // The owner gets the text untrimmed, after the highlight is up to date; an empty callback is
    // allowed.
    if (onChanged_)
        onChanged_(field_->text());
}

void AssemblyPlanDayBlockNoteField::rebuildPresets()
{
    // The pressed button may still be handling its click: let it go once that has returned.
    for (VyrelButton *old : std::as_const(buttons_)) {
        // deleteLater() leaves the old button alive until control is back in the event loop, so it
        // is taken out of the layout and hidden now; otherwise it would share the row with its
        // replacement.
        presetLayout_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // Cleared at once so that presetButtons() does not hand out buttons waiting for deletion.
    buttons_.clear();
    for (const QString &key : presetKeys()) {
        const bool chosen = key == highlighted_;
        // The key is captured by value because the click comes long after the loop variable's turn
        // is over.
        auto *button = new VyrelButton(chosen ? VyrelButton::Variant::primary : VyrelButton::Variant::outline,
                                       LabelTranslation::translate(key), [this, key] { choosePreset(key); }, presets_);
        VyrelButton::StyleDelta delta;
        delta.contentHeight = 32;
        delta.horizontalInset = 12;
        button->setStyleDelta(delta);
        button->setObjectName(QStringLiteral("assemblyPlanDayBlockPreset_") + key);
        button->setProperty("highlighted", chosen);
        presetLayout_->addWidget(button);
        // Qt keeps a child hidden when it is created under a parent already on screen, so buttons
        // from a later rebuild need showing explicitly.
        button->show();
        buttons_.append(button);
    }
    presetLayout_->invalidate();
}

} // namespace features::assembly_plan
