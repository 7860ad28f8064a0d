#pragma once

#include "core/models/volume_aware_thickness.h"
#include "features/features_namespace.h"
#include "features/parameters/models/base_volume_rule_texts.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::parameters {

// The state of the sheet that edits one recipe slot: a fixed thickness or a volume ladder whose
// bands each take a thickness of the material's inventory. Band 0 runs from 0 up to the first
// threshold, band k from threshold k-1 to threshold k, and the top band lies above the last
// threshold. Both the fixed value and the ladder are kept while the user switches modes; only
// the mode chosen when saving is returned.
class VolumeThicknessEditorModel {
public:
    // `options` are the inventory thicknesses in ascending order (possibly none).
    VolumeThicknessEditorModel(QList<double> options, VolumeAwareThickness current, QString languageCode);

    const QList<double> &options() const { return options_; }
    const QString &languageCode() const { return languageCode_; }

    bool byVolume() const { return byVolume_; }
    void setByVolume(bool byVolume) { byVolume_ = byVolume; }

    const QString &fixedText() const { return fixedText_; }
    void setFixedMm(double mm);

    const QList<BaseVolumeRuleTexts> &steps() const { return steps_; }
    void setThresholdText(qsizetype step, const QString &text);

    // Steps + 1.
    qsizetype bandCount() const { return steps_.size() + 1; }
    // The text holding band k's thickness.
    QString bandMmText(qsizetype band) const;
    // Writes band k's thickness; a middle band sets both neighbouring steps, so the ladder stays
    // linked.
    void setBandMm(qsizetype band, double mm);
    // Only middle bands can go: the bottom and top bands always exist.
    bool canRemoveBand(qsizetype band) const { return band > 0 && band < steps_.size(); }
    // Removes band k's upper threshold: the band reaches up to the next threshold with its own
    // thickness, and the thickness of the band above is dropped.
    void removeTier(qsizetype band);
    // Appends a step 40 m³ above the last threshold, so the former top band becomes a middle
    // band with its thickness kept.
    void addMiddleTier();
    // A threshold text formatted again, or "…" when it is not a number.
    QString formattedThreshold(qsizetype step) const;

    QList<BaseVolumeThresholdRule> buildRules() const;
    bool hasChanges() const;
    bool canSave() const;
    // The value the sheet returns on save; nothing while saving is not possible.
    std::optional<VolumeAwareThickness> result() const;

    // The check of a thickness picker: "thickness_rules_chip_required" unless the text is a
    // thickness above 0 that is one of the options.
    static std::optional<QString> pickerError(const QString &text, const QList<double> &options,
                                              const QString &languageCode);

private:
    double parsedOrZero(const QString &text) const;
    bool isOption(double mm) const;
    QString format(double value) const;
    void syncLinks() { BaseVolumeRuleTexts::syncLinks(steps_); }

    QList<double> options_;
    VolumeAwareThickness initial_;
    QString languageCode_;
    bool byVolume_ = false;
    QString fixedText_;
    QList<BaseVolumeRuleTexts> steps_;
};

} // namespace features::parameters
