#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace features::parameters {

class ThicknessChip;

// One thickness chosen from the material's inventory: a wrapped row of chips with the current
// one selected, and the "thickness_rules_chip_required" error under them once validated while
// no inventory thickness is chosen. Without options only the empty-inventory hint shows.
class InlineThicknessPicker : public QWidget {
    Q_OBJECT

public:
    // `currentText` reads the thickness text this picker edits; `onSelected` writes a choice.
    InlineThicknessPicker(QList<double> options, QString languageCode, std::function<QString()> currentText,
                          std::function<void(double)> onSelected, QWidget *parent = nullptr);

    // Shows or clears the error; true when a valid thickness is chosen.
    bool validate();
    // Re-reads the current text into the chips' selection.
    void refresh();

    QList<ThicknessChip *> chips() const { return chips_; }
    QLabel *errorLabel() const { return error_; }

private:
    QList<double> options_;
    QString languageCode_;
    std::function<QString()> currentText_;
    std::function<void(double)> onSelected_;
    QList<ThicknessChip *> chips_;
    QWidget *chipArea_ = nullptr;
    QLabel *error_ = nullptr;
};

} // namespace features::parameters
