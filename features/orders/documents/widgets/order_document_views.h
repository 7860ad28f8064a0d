#pragma once

#include "core/models/price_currency.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace features::offers {
struct OfferDetailInfoRow;
}

namespace features::orders {

// The pieces of other features' screens the accounting and work-order screens are made of: the
// offer detail's section cards and caption, the price currency switch and the tank drawing. App
// wiring installs them; while one is unset its place stays empty.
struct OrderDocumentViews {
    std::function<QWidget *(const QString &titleKey, const QList<offers::OfferDetailInfoRow> &rows)> sectionCard;
    std::function<QWidget *(const QString &titleKey)> sectionTitle;
    std::function<QWidget *(PriceCurrency selected, std::function<void(PriceCurrency)> onChanged)> currencyToggle;
    // Extents in modules, a half module 0.5.
    std::function<QWidget *(double bExtent, double aExtent, double hExtent)> tankDrawing;

    static void install(OrderDocumentViews views);
    static const OrderDocumentViews &current();
};

} // namespace features::orders
