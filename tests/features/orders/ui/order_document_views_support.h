/*
 * Fills a table of widget factories for order document screens and hands it over in one call, so
 * it has to run before a test builds a screen that uses them. Each factory returns a new widget
 * with no parent, which leaves parenting or deleting it to the code that asked for it.
 */
#pragma once

#include "features/calculator/widgets/tank3d_visualizer.h"
#include "features/offers/widgets/offer_detail_section_card.h"
#include "features/offers/widgets/offer_detail_section_title.h"
#include "features/orders/documents/widgets/order_document_views.h"
#include "features/parameters/widgets/price_currency_toggle.h"

// The other features' pieces of the accounting and work-order screens, as app wiring installs them.
inline void installOrderDocumentViews()
{
    features::orders::OrderDocumentViews views;
    views.sectionCard = [](const QString &titleKey, const QList<features::offers::OfferDetailInfoRow> &rows) -> QWidget * {
        return new features::offers::OfferDetailSectionCard(titleKey, rows);
    };
    views.sectionTitle = [](const QString &titleKey) -> QWidget * {
        auto *title = new features::offers::OfferDetailSectionTitle(titleKey);
        title->setContentsMargins(4, 0, 4, 0);
        return title;
    };
    views.currencyToggle = [](PriceCurrency selected, std::function<void(PriceCurrency)> onChanged) -> QWidget * {
        return new features::parameters::PriceCurrencyToggle(selected, std::move(onChanged));
    };
    // The order is b, a, h. With three doubles, a swapped pair would still compile and merely draw
    // a different tank.
    views.tankDrawing = [](double b, double a, double h) -> QWidget * {
        return new features::calculator::Tank3DVisualizer(b, a, h);
    };
    features::orders::OrderDocumentViews::install(std::move(views));
}
