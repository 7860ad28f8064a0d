#pragma once

#include "common/widgets/app_primary_button_expanded.h"
#include "features/features_namespace.h"

#include <functional>

namespace features::parameters {

// The save button of a settings page: pressable only while saving is allowed and no save runs;
// while one runs it shows a small spinner and "please_wait" instead of "save".
class SettingsSaveButton : public AppPrimaryButtonExpanded {
    Q_OBJECT

public:
    explicit SettingsSaveButton(std::function<void()> onSave, QWidget *parent = nullptr);

    void setSaveAllowed(bool allowed);
    void setSaving(bool saving);
    bool saveAllowed() const { return saveAllowed_; }
    bool saving() const { return saving_; }

private:
    std::function<void()> onSave_;
    bool saveAllowed_ = false;
    bool saving_ = false;
};

} // namespace features::parameters
