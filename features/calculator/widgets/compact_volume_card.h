#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace common {
class AppWrapLayout;
class ExchangeRateBadge;
} // namespace common

namespace features::calculator {

class CompactVolumeOfficialBadge;
class ConfiguratorLineText;
class CompactVolumeWarningBanner;
class CurrencySelector;
class TankConfiguratorPriceSummaryRows;

// What the configured tank holds and, with pricing, costs: the card of the configurator's
// narrow layouts. Volume and litres, dimensions and material, and with pricing the display
// currency toolbar and the price rows, or the warning in their place while the tank is too
// tall for its footprint. Follows the configurator and the language as they change.
class CompactVolumeCard : public QWidget {
    Q_OBJECT

public:
    explicit CompactVolumeCard(bool showPricing, QWidget *parent = nullptr);

    bool showsPricing() const { return showPricing_; }
    QString titleKey() const;

    // For tests and the page: the pieces as they stand.
    QWidget *currencyToolbar() const { return toolbar_; }
    ExchangeRateBadge *rateBadge() const { return badge_; }
    CurrencySelector *currencySelector() const { return selector_; }
    ConfiguratorLineText *volumeLabel() const { return volume_; }
    ConfiguratorLineText *litresLabel() const { return litres_; }
    CompactVolumeOfficialBadge *officialBadge() const { return official_; }
    ConfiguratorLineText *dimensionsLabel() const { return dimensions_; }
    ConfiguratorLineText *materialLabel() const { return material_; }
    QWidget *priceSection() const { return priceSection_; }
    TankConfiguratorPriceSummaryRows *priceRows() const { return priceRows_; }
    CompactVolumeWarningBanner *warningBanner() const { return banner_; }

private:
    void refresh();

    bool showPricing_;
    QWidget *toolbar_ = nullptr;
    QWidget *toolbarGap_ = nullptr;
    ExchangeRateBadge *badge_ = nullptr;
    CurrencySelector *selector_ = nullptr;
    common::AppWrapLayout *headerFlow_ = nullptr;
    common::AppWrapLayout *metadataFlow_ = nullptr;
    ConfiguratorLineText *volume_;
    ConfiguratorLineText *litres_;
    CompactVolumeOfficialBadge *official_;
    ConfiguratorLineText *dimensions_;
    ConfiguratorLineText *material_;
    QWidget *priceSection_ = nullptr;
    TankConfiguratorPriceSummaryRows *priceRows_ = nullptr;
    CompactVolumeWarningBanner *banner_ = nullptr;
};

} // namespace features::calculator
