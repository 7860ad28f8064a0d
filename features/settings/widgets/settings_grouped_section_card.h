#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::settings {

// A titled group of a settings page: the small caption above a card that holds the group.
class SettingsGroupedSectionCard : public QWidget {
    Q_OBJECT

public:
    // No title key: the card alone.
    SettingsGroupedSectionCard(const QString &titleKey, QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }

private:
    QWidget *child_;
};

} // namespace features::settings
