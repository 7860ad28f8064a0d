#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QWidget>

namespace features::settings {

class SettingsNavLinksGroup;

// The list of the settings home as built for one state: each part is optional and shown in a
// fixed order with 8 pixels between parts.
class SettingsPageBody : public QWidget {
    Q_OBJECT

public:
    struct Parts {
        // The user, whether there is an administration section and whether the rates card
        // shows; a change of any of them builds the list from scratch.
        QString key;
        QWidget *accountCard = nullptr;
        QWidget *appearanceCard = nullptr;
        QWidget *exchangeRatesCard = nullptr;
        QWidget *administrationSection = nullptr;
        QWidget *managerModeCard = nullptr;
        SettingsNavLinksGroup *links = nullptr;
        SettingsNavLinksGroup *signOutGroup = nullptr;
        SettingsNavLinksGroup *deleteAccountGroup = nullptr;
    };

    explicit SettingsPageBody(Parts parts, QWidget *parent = nullptr);

    const Parts &parts() const { return parts_; }
    const QString &key() const { return parts_.key; }
    bool hasAdministration() const { return parts_.administrationSection != nullptr; }

    static constexpr int kGap = 8;

private:
    Parts parts_;
};

} // namespace features::settings
