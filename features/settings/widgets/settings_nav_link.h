#pragma once

#include "common/widgets/app_keyboard_button.h"
#include "features/features_namespace.h"
#include "features/settings/models/settings_nav_link_entry.h"

#include <QFuture>
#include <QVariant>

namespace features::settings {

// One row of a settings links group: accent icon, the label on one line, an optional badge and
// a chevron. Pressing it pushes the destination page; the returned future completes when that
// page is popped.
class SettingsNavLink : public common::AppKeyboardButton {
    Q_OBJECT

public:
    explicit SettingsNavLink(SettingsNavLinkEntry entry, QWidget *parent = nullptr);

    const SettingsNavLinkEntry &entry() const { return entry_; }
    QWidget *badge() const { return badge_; }
    QFuture<QVariant> open();

    static constexpr int kHeight = 48;
    static constexpr int kIconSize = 20;
    static constexpr int kChevronSize = 18;
    static constexpr int kBadgeGap = 8;
    static constexpr int kInset = 16;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The badge lays itself out again whenever its content changes (an unread count arriving
    // after the row was built); the row places it anew then.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeBadge();

    SettingsNavLinkEntry entry_;
    QWidget *badge_ = nullptr;
};

} // namespace features::settings
