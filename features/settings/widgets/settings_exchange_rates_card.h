#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace features::settings {

class ExchangeRatesCardShell;

// The day's USD and EUR rates in lira, read-only, with a refresh for users who may use the
// configurator but are not managers (managers edit the rates on the parameters page).
class SettingsExchangeRatesCard : public QWidget {
    Q_OBJECT

public:
    explicit SettingsExchangeRatesCard(QWidget *parent = nullptr);

    ExchangeRatesCardShell *shell() const;
    QCoro::Task<void> refresh();

    // The field's text: the rate with two decimals in the language's format and " ₺".
    static QString formatRate(const QString &languageCode, double rate);

private:
    void rebuild();

    QPointer<ExchangeRatesCardShell> shell_;
};

} // namespace features::settings
