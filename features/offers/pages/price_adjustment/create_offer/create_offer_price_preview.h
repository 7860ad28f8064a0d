#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace features::offers {

// The price the offer will be stored with, as the form stands: the payment type and the total
// of all units without VAT, and with VAT unless the offer is VAT-free.
class CreateOfferPricePreview : public QWidget {
    Q_OBJECT

public:
    struct Figures {
        QString paymentType;
        QString currency = QStringLiteral("TL");
        double totalExclVat = 0;
        double totalInclVat = 0;
        double kdvRate = 20;
        bool isVatFree = false;
    };

    explicit CreateOfferPricePreview(QWidget *parent = nullptr);

    void setFigures(const Figures &figures);
    const Figures &figures() const { return figures_; }
    // The texts shown now (for tests and the screen reader alike).
    QString exclVatText() const;
    QString inclVatText() const;

    // Two decimals in the language's notation and the currency code.
    static QString formatMoney(double value, const QString &currency, const QString &languageCode);

private:
    void relabel();

    Figures figures_;
    QLabel *paymentLabel_;
    QLabel *paymentValue_;
    QLabel *exclLabel_;
    QLabel *exclValue_;
    QLabel *inclLabel_;
    QLabel *inclValue_;
};

} // namespace features::offers
