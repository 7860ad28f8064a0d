#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;

namespace features::settings {

class SettingsExchangeRatesRefreshButton;

// The frame of a rates card (the settings home's and the parameters page's): the caption with
// the refresh button at its end, then the card with the rows of rate fields and, under them,
// the last-updated line.
class ExchangeRatesCardShell : public QWidget {
    Q_OBJECT

public:
    ExchangeRatesCardShell(bool refreshing, std::function<void()> onRefresh, const QString &caption,
                           const QList<QWidget *> &rows, QWidget *parent = nullptr);

    SettingsExchangeRatesRefreshButton *refreshButton() const { return refresh_; }
    // The last-updated line; null when the caption is empty.
    QLabel *captionLabel() const { return caption_; }

private:
    SettingsExchangeRatesRefreshButton *refresh_;
    QLabel *caption_ = nullptr;
};

} // namespace features::settings
