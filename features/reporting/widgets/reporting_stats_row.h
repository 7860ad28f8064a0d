#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QWidget>

namespace features::reporting {

class ReportingStatCard;

// Stat cards in rows of equal columns: one for one card, two for two, three for more; the cards
// of a row are as tall as the tallest.
class ReportingStatsRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 6;

    explicit ReportingStatsRow(const QList<ReportingStatCard *> &cards, QWidget *parent = nullptr);

    static int columnsFor(int cardCount);
    const QList<ReportingStatCard *> &cards() const { return cards_; }

private:
    QList<ReportingStatCard *> cards_;
};

} // namespace features::reporting
