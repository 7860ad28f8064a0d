#pragma once

#include "features/features_namespace.h"
#include "features/settings/widgets/settings_segmented_control.h"

#include <QStringList>

namespace features::settings {

// The languages the application speaks, each named in itself.
class SettingsLanguageSelector : public SettingsSegmentedControl<QString> {
public:
    SettingsLanguageSelector(const QString &current, const QStringList &supported,
                             std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);

    // "Türkçe", "English", "Deutsch"; an unknown code is shown as it is.
    static QString languageName(const QString &code);
};

} // namespace features::settings
