#pragma once

#include "features/auth/utils/current_user.h"
#include "features/calculator/controllers/configurator_template_controller.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "tests/features/auth/accounts_fixture.h"

#include <QTemporaryDir>

using namespace features;
using namespace features::calculator;

// A template of the given size, not stored.
inline features::calculator::ConfiguratorTemplate geometry(int a, bool aHalf, int b, bool bHalf, int h, bool hHalf,
                                                           const QString &description = QString())
{
    features::calculator::ConfiguratorTemplate t;
    t.description = description;
    t.aFull = a;
    t.aHalf = aHalf;
    t.bFull = b;
    t.bHalf = bHalf;
    t.hFull = h;
    t.hHalf = hHalf;
    return t;
}

// A firm on the real back end with its founder (the root) signed in, its tenant active and the
// template controller fresh. Templates are seeded through the operator's handle.
class ConfiguratorTemplateFixture : public accounts::AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        features::calculator::ConfiguratorTemplateController::resetInstanceForTesting();
        TankConfiguratorController::resetInstanceForTesting();
        AppSettings::instance().setLocale(QStringLiteral("en"));
        const auto [firm, founder] = registerFirm(QStringLiteral("founder@firm.test"));
        company = firm;
        founderUid = founder;
        signInAs(QStringLiteral("founder@firm.test"), founderUid, true);
    }

    void TearDown() override
    {
        features::calculator::ConfiguratorTemplateController::resetInstanceForTesting();
        TankConfiguratorController::resetInstanceForTesting();
        auth::CurrentUser::setForTesting(std::nullopt);
        AccountsFixture::TearDown();
    }

    // Signs the account in on the back end and makes it the application's current user.
    void signInAs(const QString &email, const QString &uid, bool manager)
    {
        if (auth()->currentUser())
            QCoro::waitFor(auth()->signOut());
        accounts::valueOf(auth()->signInWithEmailAndPassword(email, QString::fromLatin1(kPassword)));
        accounts::succeed(CompanyContext::instance().resolve(company, QStringLiteral("modular_tank")));
        auth::CurrentUser::setForTesting(std::optional<AppUser>(AppUser(uid, QStringLiteral("User"), email).withIsManager(manager)));
    }

    QString templatesPath() const { return QStringLiteral("companies/%1/modular_tank/root/configurator_templates").arg(company); }

    // Stored directly, as an earlier version of the application or the operator would have.
    void seed(const features::calculator::ConfiguratorTemplate &value)
    {
        accounts::succeed(store->collection(templatesPath()).doc(value.geometryIdValue()).set(value.toCreateFirestore(founderUid)));
    }

    // `count` distinct sizes: a grows first, then b.
    void seedMany(int count)
    {
        for (int i = 0; i < count; ++i)
            seed(geometry(1 + i % 20, false, 1 + i / 20, false, 1, false));
    }

    int storedTemplates() { return count(templatesPath()); }

    static features::calculator::ConfiguratorTemplateController &templates()
    {
        return features::calculator::ConfiguratorTemplateController::instance();
    }

    QString company;
    QString founderUid;
};
