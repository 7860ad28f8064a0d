#pragma once

#include "features/exchange_rates/models/exchange_rate_source.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace features::settings {

// A rate field with, under it, where the rate came from (the central bank or the fallback
// feed); a cached or unknown source has no caption.
class ExchangeRateFieldWithSource : public QWidget {
    Q_OBJECT

public:
    ExchangeRateFieldWithSource(QWidget *field, const std::optional<exchange_rates::ExchangeRateSource> &source,
                                QWidget *parent = nullptr);

    QWidget *field() const { return field_; }
    QLabel *sourceLabel() const { return source_; }

private:
    QWidget *field_;
    QLabel *source_ = nullptr;
};

} // namespace features::settings
