/*
 * Turns each flip of a permission switch into a new set of permissions and shows the result. A
 * flip goes from the switch row through a queued call into toggled(), which applies the
 * dependencies between flags; setPermissions() then stores the set and rebuilds the rows, and the
 * form's callback gets the same value. permissions_ is the source the rows are built from. The
 * rows are deleted and made again whenever it changes, so a pointer from switches() or switchFor()
 * is good only until the next change.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/user_form_permissions_card.h"

#include "common/selection/app_switch_row.h"
#include "common/widgets/app_list_divider.h"
#include "features/settings/widgets/settings_grouped_section_card.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace features::settings {

namespace {

// Both pointers refer to string literals, which live as long as the program, so the struct can be
// returned and copied freely.
struct FlagKeys {
    const char *title;
    const char *description;
};

// There is no default branch, so a compiler that checks enum switches can point out a new flag
// without keys. The return after the switch covers values outside the enum and gives empty keys.
FlagKeys keysOf(UserFormPermissionFlag flag)
{
    switch (flag) {
    case UserFormPermissionFlag::isManager:
        return {"role_manager", "role_manager_desc"};
    case UserFormPermissionFlag::viewAllRecords:
        return {"role_view_all", "role_view_all_desc"};
    case UserFormPermissionFlag::viewFinancialRecords:
        return {"role_view_financial", "role_view_financial_desc"};
    case UserFormPermissionFlag::createQuotes:
        return {"role_create_quotes", "role_create_quotes_desc"};
    case UserFormPermissionFlag::createOrders:
        return {"role_create_orders", "role_create_orders_desc"};
    case UserFormPermissionFlag::approveOrders:
        return {"role_approve_orders", "role_approve_orders_desc"};
    case UserFormPermissionFlag::enterProductionStages:
        return {"role_enter_production", "role_enter_production_desc"};
    case UserFormPermissionFlag::enterAssemblyAndDelivery:
        return {"role_enter_assembly", "role_enter_assembly_desc"};
    }
    return {"", ""};
}

// The font is derived from the current theme's typography, so it is set in a theme callback: 13 at
// weight 600 for a title, 11 at weight 400 for a description.
QLabel *switchLabel(const char *key, bool title)
{
    auto *label = new QLabel;
    label->setWordWrap(true);
    VyrelThemeScope::translateLabel(label, QString::fromLatin1(key));
    VyrelThemeScope::followTheme(label, [label, title] {
        label->setFont(VyrelThemeScope::current().typography.step(4).withSize(title ? 13 : 11).withWeight(title ? 600 : 400).font());
    });
    VyrelThemeScope::colorLabel(label, title ? &VyrelColorScheme::foreground : &VyrelColorScheme::mutedForeground);
    return label;
}

} // namespace

UserFormPermissionSwitch::UserFormPermissionSwitch(UserFormPermissionFlag flag, bool value,
                                                   std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent)
    , flag_(flag)
{
    const FlagKeys keys = keysOf(flag);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Flips go straight from the row to onChanged. This widget stores no value of its own, only
    // the flag that tells which permission it stands for.
    row_ = new AppSwitchRow(switchLabel(keys.title, true), switchLabel(keys.description, false), value,
                            std::move(onChanged), QMargins(0, 8, 0, 8));
    layout->addWidget(row_);
}

UserFormPermissionsCard::UserFormPermissionsCard(auth::UserFormPermissions permissions,
                                                 std::function<void(const auth::UserFormPermissions &)> onChanged,
                                                 QWidget *parent)
    : QWidget(parent)
    , permissions_(permissions)
    , onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("userFormPermissionsCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rows_ = new QWidget;
    // A layout constructed with a widget installs itself on it, so rows_->layout() is valid from
    // here on, both below and in rebuild().
    new QVBoxLayout(rows_);
    rows_->layout()->setContentsMargins(0, 4, 0, 4);
    rows_->layout()->setSpacing(0);
    layout->addWidget(new SettingsGroupedSectionCard(QStringLiteral("user_permissions_title"), rows_));
    rebuild();
}

void UserFormPermissionsCard::setPermissions(const auth::UserFormPermissions &permissions)
{
    // An equal value keeps the current switches. onChanged_ is not called from this method, so the
    // form may hand back the set it was just given without starting a loop.
    if (permissions == permissions_)
        return;
    permissions_ = permissions;
    rebuild();
}

QList<UserFormPermissionSwitch *> UserFormPermissionsCard::switches() const
{
    return rows_->findChildren<UserFormPermissionSwitch *>();
}

UserFormPermissionSwitch *UserFormPermissionsCard::switchFor(UserFormPermissionFlag flag) const
{
    // A hidden permission has no switch: while isManager is on, asking for createOrders gives
    // nullptr.
    for (UserFormPermissionSwitch *s : switches())
        if (s->flag() == flag)
            return s;
    return nullptr;
}

void UserFormPermissionsCard::rebuild()
{
    QLayout *column = rows_->layout();
    // takeAt() hands over the layout item but leaves its widget a child of rows_, so the two are
    // deleted separately. The widgets die at once, which is why this must not run inside a
    // switch's own handler.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        delete item;
    }
    // A manager gets one row. Otherwise there are eight, the manager switch first and a divider
    // before each of the others.
    QList<UserFormPermissionFlag> flags = {UserFormPermissionFlag::isManager};
    if (!permissions_.isManager)
        flags << UserFormPermissionFlag::viewAllRecords << UserFormPermissionFlag::viewFinancialRecords
              << UserFormPermissionFlag::createQuotes << UserFormPermissionFlag::createOrders
              << UserFormPermissionFlag::approveOrders << UserFormPermissionFlag::enterProductionStages
              << UserFormPermissionFlag::enterAssemblyAndDelivery;
    for (UserFormPermissionFlag flag : flags) {
        if (flag != UserFormPermissionFlag::isManager)
            column->addWidget(new AppListDivider);
        column->addWidget(new UserFormPermissionSwitch(flag, valueOf(permissions_, flag), [this, flag](bool on) {
            // The switch that was flipped may go with the rebuild, so it happens after the
            // switch has finished handling its own event.
            QTimer::singleShot(0, this, [this, flag, on] {
                // The flip is applied to permissions_ as it is when the queued call runs, so two
                // quick flips add up instead of the second undoing the first.
                const auth::UserFormPermissions next = toggled(permissions_, flag, on);
                // This deletes the switch whose handler queued the call; flag and on are copies in
                // the timer's own lambda and outlive it. The card is updated before the form is
                // told, so permissions() already agrees with the value passed on.
                setPermissions(next);
                if (onChanged_)
                    onChanged_(next);
            });
        }));
    }
}

bool UserFormPermissionsCard::valueOf(const auth::UserFormPermissions &p, UserFormPermissionFlag flag)
{
    switch (flag) {
    case UserFormPermissionFlag::isManager:
        return p.isManager;
    case UserFormPermissionFlag::viewAllRecords:
        return p.viewAllRecords;
    case UserFormPermissionFlag::viewFinancialRecords:
        return p.viewFinancialRecords;
    case UserFormPermissionFlag::createQuotes:
        return p.createQuotes;
    case UserFormPermissionFlag::createOrders:
        return p.createOrders;
    case UserFormPermissionFlag::approveOrders:
        return p.approveOrders;
    case UserFormPermissionFlag::enterProductionStages:
        return p.enterProductionStages;
    case UserFormPermissionFlag::enterAssemblyAndDelivery:
        return p.enterAssemblyAndDelivery;
    }
    return false;
}

auth::UserFormPermissions UserFormPermissionsCard::toggled(const auth::UserFormPermissions &p, UserFormPermissionFlag flag,
                                                           bool on)
{
    auth::UserFormPermissions next = p;
    switch (flag) {
    case UserFormPermissionFlag::isManager:
        return p.withManager(on);
    case UserFormPermissionFlag::viewAllRecords:
        return p.withViewAllRecords(on);
    case UserFormPermissionFlag::viewFinancialRecords:
        return p.withViewFinancialRecords(on);
    case UserFormPermissionFlag::createOrders:
        return p.withCreateOrders(on);
    case UserFormPermissionFlag::createQuotes:
        next.createQuotes = on;
        // With quotes and orders both on, turning quotes off returns both off. Turning quotes on
        // again changes only createQuotes, so orders stays off until it is switched on itself.
        if (!on)
            next.createOrders = false;
        return next;
    case UserFormPermissionFlag::approveOrders:
        next.approveOrders = on;
        return next;
    case UserFormPermissionFlag::enterProductionStages:
        next.enterProductionStages = on;
        return next;
    case UserFormPermissionFlag::enterAssemblyAndDelivery:
        next.enterAssemblyAndDelivery = on;
        return next;
    }
    // Reached only for a value outside the enum; the permissions come back unchanged.
    return next;
}

} // namespace features::settings
