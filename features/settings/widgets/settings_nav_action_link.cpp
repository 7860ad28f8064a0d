/*
 * Wraps a shared shortcut link as a destructive row without a chevron. The wrapper stores no state
 * of its own: busy and press state are written to and read from the link, while two theme
 * callbacks keep the label and the spinner's colour current.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_nav_action_link.h"

#include "common/selection/app_shortcut_link.h"
#include "common/widgets/app_circular_progress.h"
#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

namespace features::settings {

SettingsNavActionLink::SettingsNavActionLink(const QString &labelKey, AppIconData icon, std::function<void()> onPressed,
                                             bool busy, QWidget *parent)
    : QWidget(parent)
{
    // For example, "account_logout" gives the object name "account_logoutActionLink".
    setObjectName(labelKey + QStringLiteral("ActionLink"));
    link_ = new AppShortcutLink(icon, LabelTranslation::translate(labelKey), std::move(onPressed), busy);
    link_->setDestructive(true);
    link_->setShowsChevron(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(link_);
    // The key is captured by value because the callback outlives the constructor's reference
    // parameter. The accessible name is set along with the text, or it would stay in the old
    // language.
    VyrelThemeScope::followLanguage(this, [this, labelKey] {
        link_->setText(LabelTranslation::translate(labelKey));
        link_->setAccessibleName(link_->text());
    });
    // The spinner takes the row's red rather than the muted grey of ordinary rows.
    VyrelThemeScope::followTheme(this, [this] {
        if (auto *spinner = link_->findChild<AppCircularProgress *>())
            spinner->setColor(VyrelThemeScope::current().colors.destructive);
    });
}

void SettingsNavActionLink::setBusy(bool busy)
{
    link_->setLoading(busy);
}

bool SettingsNavActionLink::isBusy() const
{
    return link_->isLoading();
}

bool SettingsNavActionLink::acceptsPresses() const
{
    return link_->acceptsTaps();
}

} // namespace features::settings
