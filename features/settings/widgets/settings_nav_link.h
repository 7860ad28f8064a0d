#pragma once

#include "features/features_namespace.h"
#include "features/settings/models/settings_nav_link_entry.h"

#include <QFuture>
#include <QVariant>
#include <QWidget>

class QLabel;

namespace features::settings {

// One row of a settings links group: accent icon, the label on one line, an optional badge and
// a chevron. Pressing it pushes the destination page and the returned future completes when
// that page is popped.
class SettingsNavLink : public QWidget {
    Q_OBJECT

public:
    explicit SettingsNavLink(SettingsNavLinkEntry entry, QWidget *parent = nullptr);

    const SettingsNavLinkEntry &entry() const { return entry_; }
    QWidget *badge() const { return badge_; }
    QLabel *label() const { return label_; }
    QFuture<QVariant> open();

    QSize sizeHint() const override;

    static constexpr int kIconSize = 20;
    static constexpr int kChevronSize = 18;
    static constexpr int kBadgeGap = 8;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyColors();

    SettingsNavLinkEntry entry_;
    QLabel *label_;
    QWidget *badge_ = nullptr;
};

} // namespace features::settings
