#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace features::settings {

// A small outline button that fetches fresh rates; a spinner while a refresh runs.
class SettingsExchangeRatesRefreshButton : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 32;

    SettingsExchangeRatesRefreshButton(bool refreshing, std::function<void()> onRefresh, QWidget *parent = nullptr);

    bool isRefreshing() const { return refreshing_; }
    // The button; null while refreshing.
    QWidget *button() const { return button_; }

private:
    bool refreshing_;
    QWidget *button_ = nullptr;
};

} // namespace features::settings
