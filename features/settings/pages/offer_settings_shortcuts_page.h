#pragma once

#include "features/features_namespace.h"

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
    explicit OfferSettingsShortcutsPage(QWidget *parent = nullptr);

    // Rows of other features that have no settings page to live on yet (the application adds
    // them), in the order of their keys; a factory may give no row for the signed-in user.
    using RowFactory = std::function<QWidget *()>;
    static void setTemporaryRow(const QString &key, RowFactory factory);
    static void clearTemporaryRowsForTesting();

    AppTabPageScaffold *scaffold() const { return scaffold_; }
    QWidget *companyProfileLink() const { return companyProfile_; }
    QWidget *archiveEmailLink() const { return archiveEmail_; }
    // Whether the two rows are offered to the signed-in user.
    bool showsShortcuts() const;

private:
    void refresh();

    AppTabPageScaffold *scaffold_;
    QWidget *shortcuts_;
    QWidget *companyProfile_;
    QWidget *archiveEmail_;
};

} // namespace features::settings
