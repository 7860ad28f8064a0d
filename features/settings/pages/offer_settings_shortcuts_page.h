#pragma once

#include "features/features_namespace.h"

#include "ui/theme/app_icon_data.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace ui { class AppTabPageScaffold; }

namespace features::settings {

// The settings tab until the settings home is built: for managers and the root user, two rows
// that open the company profile and the archive e-mail settings; for everyone else an empty
// page with the tab's title.
class OfferSettingsShortcutsPage : public QWidget {
    Q_OBJECT

public:
    // A row that the application adds for every signed-in user until the settings pages that
    // will hold it exist; `open` gets the page as its context.
    struct TemporaryShortcut {
        AppIconData icon;
        QString labelKey;
        QString objectName;
        std::function<void(QWidget *context)> open;
    };
    static void setTemporaryShortcuts(QList<TemporaryShortcut> shortcuts);

    explicit OfferSettingsShortcutsPage(QWidget *parent = nullptr);

    AppTabPageScaffold *scaffold() const { return scaffold_; }
    QWidget *companyProfileLink() const { return companyProfile_; }
    QWidget *archiveEmailLink() const { return archiveEmail_; }
    QWidget *temporaryShortcuts() const { return temporary_; }
    // Whether the two rows are offered to the signed-in user.
    bool showsShortcuts() const;

private:
    void refresh();

    AppTabPageScaffold *scaffold_;
    QWidget *shortcuts_;
    QWidget *companyProfile_;
    QWidget *archiveEmail_;
    QWidget *temporary_ = nullptr;
};

} // namespace features::settings
