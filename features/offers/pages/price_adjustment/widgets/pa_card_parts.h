#pragma once

#include "features/features_namespace.h"

#include <QMargins>
#include <QString>

class QLabel;
class QWidget;

namespace features::offers {

// Small pieces the price adjustment cards share.
class PaCardParts {
public:
    // The padding inside a card.
    static QMargins contentInsets();
    // A grey 11 pt caption that wraps.
    static QLabel *caption();
    // The 1 px line between two parts of a card.
    static QWidget *divider();
    // The discount and margin cards: the percent counter, a line, the amount's caption and its
    // field, in the section panel titled `titleKey`.
    static QWidget *rateAndAmountPanel(const QString &titleKey, QWidget *rate, QLabel *description, QWidget *amount);
};

} // namespace features::offers
