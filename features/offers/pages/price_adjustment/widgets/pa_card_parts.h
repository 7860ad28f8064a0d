#pragma once

#include "features/features_namespace.h"

#include <QMargins>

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
};

} // namespace features::offers
