#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::offers {

// One section of the create-offer form: its title in small capitals above a card holding
// `child`.
class CreateOfferSectionPanel : public QWidget {
    Q_OBJECT

public:
    CreateOfferSectionPanel(const QString &titleKey, QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }

private:
    QWidget *child_;
};

} // namespace features::offers
