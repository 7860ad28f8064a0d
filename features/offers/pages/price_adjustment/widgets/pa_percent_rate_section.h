#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace features::offers {

class PaCounterButton;
class PaPresetChip;

// The rate half of the discount and margin cards: the label (with an optional caption under it),
// a minus / value / plus counter, and under it a row of step chips and a reset chip of equal
// width. It holds no value: `refresh` hands it the percent, what each control may do and the
// caption; the owner's rules decide.
class PaPercentRateSection : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QString labelKey;
        QString valueKey; // identifying key of the value text
        QList<int> steps;
        QChar stepSign; // '-' for discount steps, '+' for margin steps
        std::function<void()> onMinus;
        std::function<void()> onPlus;
        std::function<void(int step)> onStep;
        std::function<void()> onReset;
    };

    explicit PaPercentRateSection(Config config, QWidget *parent = nullptr);

    // `percent` shown as a whole number; the minus and plus buttons and each step chip enabled as
    // told; `caption` under the label when given.
    void refresh(double percent, bool minusEnabled, bool plusEnabled, const QList<bool> &stepsEnabled,
                 const std::optional<QString> &caption);

    PaCounterButton *minusButton() const { return minus_; }
    PaCounterButton *plusButton() const { return plus_; }
    QLabel *valueLabel() const { return value_; }
    QList<PaPresetChip *> stepChips() const { return chips_; }
    PaPresetChip *resetChip() const { return reset_; }
    QLabel *captionLabel() const { return caption_; }

private:
    void relabel();

    Config config_;
    QLabel *label_;
    QLabel *caption_;
    PaCounterButton *minus_;
    QLabel *value_;
    PaCounterButton *plus_;
    QList<PaPresetChip *> chips_;
    PaPresetChip *reset_;
    double percent_ = 0;
};

} // namespace features::offers
