#include "features/features_namespace.h"
#include "features/parameters/widgets/settings_save_button.h"

#include "ui/utils/app_keyboard.h"

namespace features::parameters {

SettingsSaveButton::SettingsSaveButton(std::function<void()> onSave, QWidget *parent)
    : AppPrimaryButtonExpanded(nullptr, QString(), false, parent)
    , onSave_(std::move(onSave))
{
    setFixedHeight(44);
    setLabelKey(QStringLiteral("save"));
    // Enter in any field of the page saves, as a desktop form's default button does.
    AppKeyboard::setDefaultButton(this);
}

void SettingsSaveButton::setSaveAllowed(bool allowed)
{
    if (allowed == saveAllowed_)
        return;
    saveAllowed_ = allowed;
    setOnPressed(saveAllowed_ ? onSave_ : std::function<void()>());
}

void SettingsSaveButton::setSaving(bool saving)
{
    if (saving == saving_)
        return;
    saving_ = saving;
    setBusy(saving_, QStringLiteral("please_wait"));
}

} // namespace features::parameters
