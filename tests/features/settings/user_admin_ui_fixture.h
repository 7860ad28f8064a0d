#pragma once

#include "app/user_admin_widgets.h"
#include "features/settings/controllers/users_controller.h"
#include "features/settings/utils/user_admin_widget_hooks.h"
#include "tests/features/settings/settings_ui_fixture.h"

namespace settings_tests {

// The settings fixture with a staffed firm: besides the founder (root) a second manager, a clerk
// with two permissions, and a deactivated clerk. The avatar and the photo picker are installed
// as the application installs them.
class UserAdminUiFixture : public SettingsUiFixture {
protected:
    void SetUp() override
    {
        SettingsUiFixture::SetUp();
        manager = addStaff(firm, QStringLiteral("manager@firm.test"), managerFlags());
        rename(manager, QStringLiteral("Mert"));
        clerk = addStaff(firm, QStringLiteral("clerk@firm.test"),
                         {{QStringLiteral("createQuotes"), true}, {QStringLiteral("enterProductionStages"), true}});
        rename(clerk, QStringLiteral("Ceren"));
        inactive = addStaff(firm, QStringLiteral("gone@firm.test"), {{QStringLiteral("createQuotes"), true}}, false);
        rename(inactive, QStringLiteral("Deniz"));
        rename(staff, QStringLiteral("Bora"));
        rename(owner, QStringLiteral("Ali"));
        app::UserAdminWidgets::install();
    }

    void TearDown() override
    {
        window.reset();
        QCoro::waitFor(UsersController::instance().reset());
        UserAdminWidgetHooks::setAvatarFactory({});
        UserAdminWidgetHooks::setPhotoPicker({});
        SettingsUiFixture::TearDown();
    }

    // A manager as stored: the role and all seven permissions.
    static cloud::MapValue managerFlags()
    {
        cloud::MapValue flags = {{QStringLiteral("isManager"), true}};
        for (const char *key : {"viewAllRecords", "viewFinancialRecords", "createQuotes", "createOrders", "approveOrders",
                                "enterProductionStages", "enterAssemblyAndDelivery"})
            flags[QString::fromLatin1(key)] = true;
        return flags;
    }

    void rename(const QString &uid, const QString &name)
    {
        succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firm, uid)).update({{QStringLiteral("name"), name}}));
    }

    cloud::MapValue storedUser(const QString &uid)
    {
        return storedDocument(QStringLiteral("companies/%1/users/%2").arg(firm, uid));
    }

    // Pushes the page `build` makes onto a fresh window of `size`.
    template <class Page>
    Page *show(std::function<Page *()> build, QSize size = QSize(900, 1400))
    {
        window.reset();
        host = nullptr;
        showHost();
        window->navigator->resize(size);
        window->navigator->push(new AppPageRoute([build] { return build(); }), false);
        Page *page = nullptr;
        testsupport::waitUntil([&] { return (page = window->find<Page>()) != nullptr; });
        return page;
    }

    QString manager, clerk, inactive;
};

} // namespace settings_tests
