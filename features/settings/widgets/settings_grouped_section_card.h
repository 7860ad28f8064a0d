#pragma once

#include "features/features_namespace.h"

#include <QMargins>
#include <QWidget>

namespace features::settings {

// A titled group of a settings page: the small upper-case caption above a card that holds the
// group (or, unwrapped, above the child as it is).
class SettingsGroupedSectionCard : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QMargins contentInsets = QMargins(16, 12, 16, 12);
        bool wrapInCard = true;
        bool withBorder = true;
    };

    // No title key: the card alone.
    SettingsGroupedSectionCard(const QString &titleKey, QWidget *child, QWidget *parent = nullptr);
    SettingsGroupedSectionCard(const QString &titleKey, QWidget *child, Options options, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    // The card around the child, or null when unwrapped.
    QWidget *card() const { return card_; }

private:
    QWidget *child_;
    QWidget *card_ = nullptr;
};

} // namespace features::settings
