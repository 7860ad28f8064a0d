#pragma once

#include "features/features_namespace.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace common { class AppElidedLabel; }

namespace features::reporting {

// One line of figures: a small dot, the name filling the width and the value on the right.
class ReportingMetricRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 16;

    // `labelText` wins over the translation of `labelKey`; without `dotColor` the dot takes the
    // theme's accent.
    ReportingMetricRow(const QString &labelKey, std::optional<QString> labelText, const QString &valueText,
                       std::optional<QColor> dotColor = std::nullopt, QWidget *parent = nullptr);

    const QString &labelKey() const { return labelKey_; }
    QString labelText() const;
    QString valueText() const;
    std::optional<QColor> dotColor() const { return dotColor_; }

private:
    QString labelKey_;
    std::optional<QColor> dotColor_;
    AppElidedLabel *label_;
    AppElidedLabel *value_;
};

} // namespace features::reporting
