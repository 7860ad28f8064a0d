#pragma once

#include "features/features_namespace.h"
#include "ui/theme/vyrel_text_style.h"

#include <QLabel>

namespace features::offers {

// The upper-case caption over a detail section card.
class OfferDetailSectionTitle : public QLabel {
    Q_OBJECT

public:
    explicit OfferDetailSectionTitle(const QString &titleKey, QWidget *parent = nullptr);

    // 10 px medium in the muted colour with a little letter spacing; other section headers use it
    // too.
    static VyrelTextStyle titleStyle();

private:
    QString titleKey_;
};

} // namespace features::offers
