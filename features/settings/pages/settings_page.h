#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ui { class AppTabPageScaffold; }

namespace common { class SettingsSingleColumnPageBody; }

namespace features::settings {

class SettingsNavLinksGroup;
class SettingsPageBody;

// The settings tab: the user's account, appearance and language, the day's rates, the pages the
// user's rights allow, about, sign-out and account deletion. Rebuilt whenever the theme, the
// language, the manager flag or the signed-in user changes.
class SettingsPage : public QWidget {
    Q_OBJECT

public:
    // The pages of entries that live in other features (or are not built yet) are installed by
    // the application; an entry whose page is not installed stays hidden.
    enum class Entry {
        parameters,
        rawMaterials,
        services,
        notifications,
        announcements,
    };
    using PageFactory = std::function<QWidget *()>;
    // The users page gets whether the list is read-only (a signed-in user without the manager flag).
    using UsersPageFactory = std::function<QWidget *(bool readOnly)>;
    // The signed-in user's own form, opened from the account card.
    using AccountPageFactory = std::function<QWidget *(const auth::AppUser &user)>;
    // The unread count shown on the announcements entry.
    using BadgeFactory = std::function<QWidget *()>;

    static void setEntryPageFactory(Entry entry, PageFactory factory);
    static void setUsersPageFactory(UsersPageFactory factory);
    static void setAccountPageFactory(AccountPageFactory factory);
    static void setAnnouncementsBadgeFactory(BadgeFactory factory);
    // Whether the notification preferences entry is offered to `user`.
    static void setNotificationsVisibility(std::function<bool(const auth::AppUser &user)> visible);
    // The account's own deletion row and the user's avatar belong to the accounts feature.
    using UserWidgetFactory = std::function<QWidget *(const auth::AppUser &user)>;
    static void setDeleteAccountRowFactory(UserWidgetFactory factory);
    static void clearFactoriesForTesting();

    static PageFactory entryPageFactory(Entry entry);
    static UsersPageFactory usersPageFactory();
    static AccountPageFactory accountPageFactory();
    static BadgeFactory announcementsBadgeFactory();
    static bool notificationsVisibleFor(const auth::AppUser &user);
    static UserWidgetFactory deleteAccountRowFactory();

    explicit SettingsPage(QWidget *parent = nullptr);
    ~SettingsPage() override;

    ui::AppTabPageScaffold *scaffold() const { return scaffold_; }
    SettingsPageBody *body() const;

    // Rebuilds the body from the current state; the page calls it on every change it follows.
    void rebuild();
    // Scrolls the list back to the top (the shell selecting the settings tab again).
    void jumpToTop();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRebuild();
    bool isPhoneSized() const;

    ui::AppTabPageScaffold *scaffold_;
    SettingsSingleColumnPageBody *scroll_;
    QPointer<SettingsPageBody> body_;
    bool rebuildScheduled_ = false;
    bool builtForPhone_ = false;
};

} // namespace features::settings
