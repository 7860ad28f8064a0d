#pragma once

#include "features/features_namespace.h"

#include <QPointer>
#include <QWidget>

namespace features::settings {

class SettingsAutoHideChromeCard;

// Phone-sized screens only: whether the shell's bars hide while scrolling.
class AccessibilityPage : public QWidget {
    Q_OBJECT

public:
    explicit AccessibilityPage(QWidget *parent = nullptr);

    SettingsAutoHideChromeCard *card() const { return card_; }
    // Stores the choice; turning it off brings bars hidden by an earlier scroll back at once.
    static void setAutoHide(bool value);

private:
    SettingsAutoHideChromeCard *card_;
};

} // namespace features::settings
