/*
 * Lays out the settings list once, in the constructor: the given parts go into one column in array
 * order, and a null part leaves neither a row nor a gap.
 */
#include "features/features_namespace.h"
#include "features/settings/pages/settings_page_body.h"

#include "features/settings/widgets/settings_nav_links_group.h"

#include <QVBoxLayout>

namespace features::settings {

SettingsPageBody::SettingsPageBody(Parts parts, QWidget *parent)
    : QWidget(parent)
    , parts_(parts)
{
    setObjectName(QStringLiteral("settingsPageBody"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(kGap);
    for (QWidget *part : {parts_.accountCard, parts_.appearanceCard, parts_.exchangeRatesCard,
                          parts_.administrationSection, static_cast<QWidget *>(parts_.signOutGroup),
                          static_cast<QWidget *>(parts_.deleteAccountGroup)}) {
        if (part)
            column->addWidget(part);
    }
    // The stretch takes the spare height, so the parts stay at the top.
    column->addStretch(1);
}

} // namespace features::settings
