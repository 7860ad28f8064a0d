#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QMargins>
#include <QWidget>

namespace features::settings {

// A small upper-case caption over a borderless card holding `children` in one full-width
// column. The appearance, language and manager-mode cards of the settings home are built on it.
class SettingsCard : public QWidget {
    Q_OBJECT

public:
    static constexpr QMargins kDefaultInsets{16, 10, 16, 10};

    SettingsCard(const QString &titleKey, const QList<QWidget *> &children,
                 QMargins contentInsets = kDefaultInsets, QWidget *parent = nullptr);

    QWidget *card() const { return card_; }

private:
    QWidget *card_;
};

} // namespace features::settings
