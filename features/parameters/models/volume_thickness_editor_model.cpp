/*
 * Holds the choice between one fixed thickness and a ladder of thicknesses by volume, as editable
 * texts checked against a list of allowed options. A ladder of n steps describes n + 1 bands: each
 * step has a threshold, a thickness up to it and one above it, and neighbouring steps share the
 * band between them. Edits change only the texts, which are parsed again whenever changes or
 * validity are asked for. Saving needs both a valid state and a difference from the value the
 * model was built with.
 */
#include "features/parameters/models/volume_thickness_editor_model.h"

#include "core/utils/locale_number_helper.h"
#include "features/parameters/utils/thickness_rules_format.h"

#include <algorithm>
#include <cmath>

namespace features::parameters {

namespace {

// The first option thicker than `mm`; else the fallback the caller names.
std::optional<double> firstOptionAbove(const QList<double> &options, double mm)
{
    // Gives the next thicker option only if the list is ascending, as the first match wins. The
    // margin keeps a rounding difference from counting as thicker: for 1.4995 the option 1.5 is
    // passed over.
    for (double option : options) {
        if (option > mm + 0.001)
            return option;
    }
    return std::nullopt;
}

} // namespace

// Fills both the fixed text and the steps whichever kind of value comes in, so the other mode has
// a starting point and there is a step for first() and last() to read.
VolumeThicknessEditorModel::VolumeThicknessEditorModel(QList<double> options, VolumeAwareThickness current,
                                                       QString languageCode)
    : options_(std::move(options))
    , initial_(std::move(current))
    , languageCode_(std::move(languageCode))
{
    byVolume_ = initial_.isLadder();
    double v = 1.5;
    if (initial_.isLadder())
        v = initial_.volumeRules().first().belowOrEqualMm();
    else if (initial_.fixedMm())
        v = *initial_.fixedMm();
    else if (!options_.isEmpty())
        v = options_.first();
    fixedText_ = format(v);

    if (initial_.isLadder()) {
        for (const BaseVolumeThresholdRule &rule : initial_.volumeRules())
            steps_.append(BaseVolumeRuleTexts::fromRule(rule, languageCode_));
    } else {
        // With options 1.2, 1.5 and 2.0 and a fixed 1.5, the starting step is 1.5 up to 40 and 2.0
        // above. At 2.0 nothing is thicker, so both sides become 2.0.
        double above = v;
        if (const auto next = firstOptionAbove(options_, v))
            above = *next;
        else if (options_.size() >= 2)
            above = options_.last();
        steps_.append(BaseVolumeRuleTexts::fromRule(BaseVolumeThresholdRule(40, v, above), languageCode_));
    }
}

void VolumeThicknessEditorModel::setFixedMm(double mm)
{
    fixedText_ = format(mm);
}

void VolumeThicknessEditorModel::setThresholdText(qsizetype step, const QString &text)
{
    // The text is stored as typed, even when it is no number; canSave() judges it later. A step
    // outside the list is ignored.
    if (step >= 0 && step < steps_.size())
        steps_[step].threshold = text;
}

QString VolumeThicknessEditorModel::bandMmText(qsizetype band) const
{
    // Band 0 lies below the first threshold and is the only one read from a lower side; any other
    // band is the upper side of the step before it.
    if (band <= 0)
        return steps_.first().belowOrEqual;
    if (band < steps_.size())
        return steps_.at(band - 1).above;
    return steps_.last().above;
}

void VolumeThicknessEditorModel::setBandMm(qsizetype band, double mm)
{
    const QString text = format(mm);
    if (band <= 0) {
        steps_.first().belowOrEqual = text;
    } else if (band < steps_.size()) {
        // An inner band is stored twice, so both copies are written together. With two steps, band
        // 1 is the upper side of step 0 and the lower side of step 1.
        steps_[band - 1].above = text;
        steps_[band].belowOrEqual = text;
    } else {
        steps_.last().above = text;
    }
}

void VolumeThicknessEditorModel::removeTier(qsizetype band)
{
    // At least one step must remain, because the band methods read first() and last() unchecked.
    // The topmost band has no step with its index, so it is refused too.
    if (steps_.size() <= 1 || band < 0 || band >= steps_.size())
        return;
    steps_.removeAt(band);
    syncLinks();
}

// Appends a step at the top end, starting from the thickness the last step gives above its
// threshold. With options 1.2, 1.5 and 2.0 and a last step of 40 with 1.2 and 1.5, the new one is
// 80 with 1.5 and 2.0.
void VolumeThicknessEditorModel::addMiddleTier()
{
    // This reference points into the list and must not be used after the append, which may move
    // the elements.
    const BaseVolumeRuleTexts &last = steps_.last();
    const double threshold = LocaleNumberHelper::tryParse(last.threshold.trimmed(), languageCode_).value_or(40);
    double below = 1.2;
    if (const auto parsed = LocaleNumberHelper::tryParse(last.above.trimmed(), languageCode_))
        below = *parsed;
    else if (!options_.isEmpty())
        below = options_.first();
    double above = below;
    if (const auto next = firstOptionAbove(options_, below))
        above = *next;
    else if (options_.size() >= 2)
        above = options_.at(1);
    steps_.append(BaseVolumeRuleTexts::fromRule(BaseVolumeThresholdRule(threshold + 40, below, above), languageCode_));
    syncLinks();
}

QString VolumeThicknessEditorModel::formattedThreshold(qsizetype step) const
{
    // The step must exist, as at() does not tolerate an index outside the list; only an unreadable
    // text gets the ellipsis.
    const auto parsed = LocaleNumberHelper::tryParse(steps_.at(step).threshold.trimmed(), languageCode_);
    return parsed ? format(*parsed) : QStringLiteral("…");
}

QList<BaseVolumeThresholdRule> VolumeThicknessEditorModel::buildRules() const
{
    return BaseVolumeRuleTexts::toRules(steps_, languageCode_);
}

bool VolumeThicknessEditorModel::hasChanges() const
{
    // Switching the mode is a change by itself, and it also ensures that the comparisons below
    // find an initial value of the same kind.
    if (byVolume_ != initial_.isLadder())
        return true;
    if (!byVolume_) {
        const auto parsed = LocaleNumberHelper::tryParse(fixedText_.trimmed(), languageCode_);
        return !parsed || !initial_.fixedMm() || !ThicknessRulesFormat::mmEquals(*parsed, *initial_.fixedMm());
    }
    const QList<BaseVolumeThresholdRule> rules = buildRules();
    const QList<BaseVolumeThresholdRule> &before = initial_.volumeRules();
    if (rules.size() != before.size())
        return true;
    // Rules are compared by position, with a tolerance, so formatting a number and reading it back
    // does not count as an edit.
    for (qsizetype i = 0; i < rules.size(); ++i) {
        if (std::abs(rules.at(i).thresholdM3() - before.at(i).thresholdM3()) >= 0.001
            || !ThicknessRulesFormat::mmEquals(rules.at(i).belowOrEqualMm(), before.at(i).belowOrEqualMm())
            || !ThicknessRulesFormat::mmEquals(rules.at(i).aboveMm(), before.at(i).aboveMm()))
            return true;
    }
    return false;
}

bool VolumeThicknessEditorModel::canSave() const
{
    if (options_.isEmpty())
        return false;
    if (!byVolume_) {
        const double mm = parsedOrZero(fixedText_);
        return mm > 0 && isOption(mm) && hasChanges();
    }
    const QList<BaseVolumeThresholdRule> rules = buildRules();
    if (rules.isEmpty())
        return false;
    QList<double> thresholds;
    for (const BaseVolumeThresholdRule &rule : rules) {
        if (rule.thresholdM3() <= 0 || rule.belowOrEqualMm() <= 0 || rule.aboveMm() <= 0)
            return false;
        if (!isOption(rule.belowOrEqualMm()) || !isOption(rule.aboveMm()))
            return false;
        thresholds.append(rule.thresholdM3());
    }
    // Once sorted, equal thresholds are neighbours, so one pass finds them: 40, 80, 40 becomes 40,
    // 40, 80 and is refused.
    std::sort(thresholds.begin(), thresholds.end());
    for (qsizetype i = 1; i < thresholds.size(); ++i) {
        if (thresholds.at(i) - thresholds.at(i - 1) < 0.001)
            return false;
    }
    return hasChanges();
}

std::optional<VolumeAwareThickness> VolumeThicknessEditorModel::result() const
{
    if (!canSave())
        return std::nullopt;
    if (byVolume_) {
        // The links are synced on a copy because this method is const; the texts on the page stay
        // as typed.
        QList<BaseVolumeRuleTexts> linked = steps_;
        BaseVolumeRuleTexts::syncLinks(linked);
        return VolumeAwareThickness::ladder(BaseVolumeRuleTexts::toRules(linked, languageCode_));
    }
    return VolumeAwareThickness::fixed(parsedOrZero(fixedText_));
}

std::optional<QString> VolumeThicknessEditorModel::pickerError(const QString &text, const QList<double> &options,
                                                               const QString &languageCode)
{
    // An unreadable text becomes 0, which the test for a positive thickness then turns into the
    // error key.
    const double mm = LocaleNumberHelper::tryParse(text.trimmed(), languageCode).value_or(0);
    const bool matches = std::any_of(options.begin(), options.end(),
                                     [&](double option) { return ThicknessRulesFormat::mmEquals(option, mm); });
    if (mm > 0 && matches)
        return std::nullopt;
    return QStringLiteral("thickness_rules_chip_required");
}

double VolumeThicknessEditorModel::parsedOrZero(const QString &text) const
{
    // Zero can stand for unreadable because canSave() refuses a thickness of 0 anyway.
    return LocaleNumberHelper::tryParse(text.trimmed(), languageCode_).value_or(0);
}

bool VolumeThicknessEditorModel::isOption(double mm) const
{
    return std::any_of(options_.begin(), options_.end(),
                       [&](double option) { return ThicknessRulesFormat::mmEquals(option, mm); });
}

QString VolumeThicknessEditorModel::format(double value) const
{
    return LocaleNumberHelper::format(languageCode_, value);
}

} // namespace features::parameters
