#pragma once

#include "ui/ui_namespace.h"

#include <QString>

namespace ui {

// The control kit's own labels (accessibility names and tooltips of its built-in controls), in the
// languages the kit knows; English for any other.
class VyrelLocalizations {
public:
    static QString backLabel(const QString &languageCode);
    static QString dismissLabel(const QString &languageCode);
};

} // namespace ui
