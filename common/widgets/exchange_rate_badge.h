#pragma once

#include "common/common_namespace.h"

#include <QString>
#include <QWidget>

namespace common {

// The chip beside every display-currency selector that tells the rate behind the prices shown,
// such as "1 USD = 36,45 TL". Drawn in the theme's badge accent; a caller that follows the
// display currency changes its code and rate in place.
class ExchangeRateBadge : public QWidget {
    Q_OBJECT

public:
    ExchangeRateBadge(const QString &currencyCode, double rate, const QString &languageCode,
                      QWidget *parent = nullptr);

    // "1 " + code + " = " + the rate with two decimals in the language's notation + " TL".
    static QString formatLabel(const QString &currencyCode, const QString &languageCode, double rate);

    void setRate(const QString &currencyCode, double rate, const QString &languageCode);
    QString currencyCode() const { return currencyCode_; }
    double rate() const { return rate_; }
    QString label() const { return formatLabel(currencyCode_, languageCode_, rate_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    QString currencyCode_;
    double rate_;
    QString languageCode_;
};

} // namespace common
