#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::calculator {

// Which sheet thickness each part of the configured tank gets and how many pieces it takes: the
// roof, the wall layers from the top down and the base, then the total sheet weight.
class ThicknessTable : public QWidget {
    Q_OBJECT

public:
    // `sharePreview`: drawn inside the shareable image, always in the light look.
    explicit ThicknessTable(bool sharePreview = false, QWidget *parent = nullptr);

    bool isSharePreview() const { return sharePreview_; }
    // Tests: the rows as shown (label, quantity, thickness), and the total weight.
    QList<QStringList> shownRows() const;
    QString shownTotalWeight() const;

private:
    void scheduleRebuild();
    void rebuild();
    bool isDarkHere() const;

    bool sharePreview_;
    bool rebuildPending_ = false;
    class Body;
    Body *body_;
};

} // namespace features::calculator
