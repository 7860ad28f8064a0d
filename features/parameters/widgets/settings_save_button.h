#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace common { class AppPrimaryButtonExpanded; }

namespace features::parameters {

// The save button of a settings page: enabled only while saving is allowed and no save runs;
// while one runs it shows a small spinner and "please_wait" instead of "save".
class SettingsSaveButton : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSaveButton(std::function<void()> onPressed, QWidget *parent = nullptr);

    void setSaveAllowed(bool allowed);
    void setSaving(bool saving);
    bool saveAllowed() const { return saveAllowed_; }
    bool saving() const { return saving_; }
    bool isPressable() const { return saveAllowed_ && !saving_; }
    // The text shown now, translated.
    QString labelText() const;

    AppPrimaryButtonExpanded *button() const { return button_; }

private:
    void refresh();

    AppPrimaryButtonExpanded *button_;
    bool saveAllowed_ = false;
    bool saving_ = false;
};

} // namespace features::parameters
