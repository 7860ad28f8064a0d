#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::offers {

// A thin rounded frame around a group of controls inside a card (the VAT switch of the form).
class CreateOfferInputGroupShell : public QWidget {
    Q_OBJECT

public:
    explicit CreateOfferInputGroupShell(QWidget *child, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace features::offers
