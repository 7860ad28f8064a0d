#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace common { class AppIconPopupMenuButton; }

namespace features::auth {

// The language menu (left) and the theme menu (right) along the top of the sign-in screen. A
// choice is stored in the local preferences and shown at once.
class LoginPreferenceToolbar : public QWidget {
    Q_OBJECT

public:
    explicit LoginPreferenceToolbar(QWidget *parent = nullptr);

    AppIconPopupMenuButton *languageMenu() const { return language_; }
    AppIconPopupMenuButton *themeMenu() const { return theme_; }

private:
    // The language's own name from its own table ("Türkçe" for Turkish), else the code.
    static QString languageLabelFor(const QString &languageCode);
    // Shows the stored language and theme mode, in the current language.
    void refresh();

    AppIconPopupMenuButton *language_;
    AppIconPopupMenuButton *theme_;
};

} // namespace features::auth
