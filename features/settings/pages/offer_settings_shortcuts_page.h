#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace ui { class AppTabPageScaffold; }

namespace features::settings {

// The settings tab until the settings home is built: for managers and the root user, two rows
// that open the company profile and the archive e-mail settings; for every signed-in user the
// temporary rows of the account's own settings.
class OfferSettingsShortcutsPage : public QWidget {
    Q_OBJECT

public:
    // A row that another feature's page is reached by until the settings home hosts it; the
    // application wires these, since a feature opens no other feature's pages itself.
    struct TemporaryShortcut {
        QString titleKey;
        char32_t glyph = 0;
        std::function<void(QWidget *context)> open;
    };
    static void addTemporaryShortcut(TemporaryShortcut shortcut);
    static void clearTemporaryShortcutsForTesting();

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
    // The row of the temporary shortcut with `titleKey`, or null.
    QWidget *temporaryShortcut(const QString &titleKey) const;

private:
    void refresh();

    AppTabPageScaffold *scaffold_;
    QWidget *shortcuts_;
    QWidget *companyProfile_;
    QWidget *archiveEmail_;
    QList<QPair<QString, QWidget *>> temporary_;
};

} // namespace features::settings
