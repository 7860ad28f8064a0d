#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace ui { class AppNestedPageHeader; }

namespace features::settings {

// The header of every settings sub-page: the translated title and a back action that pops the
// page (through the page's unsaved-changes guard, when it has one). Never any trailing actions.
class SettingsSubPageHeader : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSubPageHeader(const QString &titleKey, bool titleCase = false, QWidget *parent = nullptr);

    AppNestedPageHeader *header() const { return header_; }
    QString titleText() const;

private:
    void retranslate();

    QString titleKey_;
    bool titleCase_;
    AppNestedPageHeader *header_;
};

} // namespace features::settings
