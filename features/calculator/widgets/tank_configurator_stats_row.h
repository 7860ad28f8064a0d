#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QBoxLayout;

namespace features::calculator {

class CompactVolumeOfficialBadge;
class ConfiguratorClampedText;
class CompactVolumeWarningBanner;
class CurrencySelectorHeaderBlock;
class TankConfiguratorPriceSummaryRows;

// The summary cards heading the configurator's wide and medium layouts: volume, dimensions and
// material, and with pricing the selling price. Side by side (2 : 2 : 3) from 560 px up,
// stacked below that. Follows the configurator and the language as they change; a new figure of
// the same shape repaints its text alone, with no layout pass.
class TankConfiguratorStatsRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRowFormMinWidth = 560;

    explicit TankConfiguratorStatsRow(bool showPricing, QWidget *parent = nullptr);

    bool isRowForm() const { return rowForm_; }
    int cardCount() const { return int(cards_.size()); }
    QWidget *card(int index) const { return cards_.value(index); }

    ConfiguratorClampedText *volumeLabel() const { return volume_; }
    ConfiguratorClampedText *litresLabel() const { return litres_; }
    CompactVolumeOfficialBadge *officialBadge() const { return official_; }
    ConfiguratorClampedText *materialLabel() const { return material_; }
    ConfiguratorClampedText *dimensionsLabel() const { return dimensions_; }
    // Null without pricing.
    CurrencySelectorHeaderBlock *priceHeader() const { return priceHeader_; }
    TankConfiguratorPriceSummaryRows *priceRows() const { return priceRows_; }
    CompactVolumeWarningBanner *warningBanner() const { return banner_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void applyForm(bool rowForm);

    bool showPricing_;
    bool rowForm_ = false;
    QBoxLayout *cardsLayout_;
    QList<QWidget *> cards_;
    ConfiguratorClampedText *volume_;
    ConfiguratorClampedText *litres_;
    CompactVolumeOfficialBadge *official_;
    ConfiguratorClampedText *material_;
    ConfiguratorClampedText *dimensions_;
    QWidget *plainPriceTitle_ = nullptr;
    CurrencySelectorHeaderBlock *priceHeader_ = nullptr;
    TankConfiguratorPriceSummaryRows *priceRows_ = nullptr;
    CompactVolumeWarningBanner *banner_ = nullptr;
};

} // namespace features::calculator
