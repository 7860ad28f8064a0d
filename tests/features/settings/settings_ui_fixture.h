#pragma once

#include "cloud/functions/function_registry.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/offers/backend/offer_archive_email_functions.h"
#include "features/offers/repositories/offer_repositories.h"
#include "features/settings/pages/offer_archive_email_page.h"
#include "features/settings/pages/offer_company_profile_page.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/accounts_fixture.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QLineEdit>

using namespace features::settings;

namespace settings_tests {

using namespace accounts;

// A firm on a real back end with its founder (the root user) and a clerk without rights, the
// settings pages shown in a window with a navigator. The back end's archive e-mail callables
// answer from this fixture: the held SMTP password stays here (as the back end's secret store
// would keep it) and the test message gets the answer a test sets.
class SettingsUiFixture : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        features::offers::OfferRepositories::install();
        std::tie(firm, owner) = registerFirm(QStringLiteral("owner@firm.test"));
        staff = addStaff(firm, QStringLiteral("staff@firm.test"));
        installArchiveCallables();
    }

    void TearDown() override
    {
        window.reset();
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        AccountsFixture::TearDown();
    }

    void signIn(const QString &email)
    {
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        ASSERT_TRUE(controller().isSignedIn());
    }

    // A plain first page, from which the settings pages are opened.
    QWidget *showHost()
    {
        host = new QWidget;
        window = std::make_unique<NavigatorWindow>(host, QSize(900, 1400));
        return host;
    }

    template <class Page>
    Page *openPage()
    {
        if (!host)
            showHost();
        DetachedTask::start(Page::open(host));
        Page *page = nullptr;
        testsupport::waitUntil([&] {
            page = window->find<Page>();
            return page != nullptr;
        });
        return page;
    }

    template <class Page>
    void waitForClosed()
    {
        ASSERT_TRUE(testsupport::waitUntil([&] { return window->find<Page>() == nullptr; }));
    }

    QString archivePath() const { return QStringLiteral("companies/%1/offer_archive_config/settings").arg(firm); }
    QString profilePath() const { return QStringLiteral("companies/%1/offer_company_profile/settings").arg(firm); }

    cloud::MapValue storedDocument(const QString &path)
    {
        const cloud::DocumentSnapshot snapshot = valueOf(store->doc(path).get());
        return snapshot.exists() ? snapshot.data() : cloud::MapValue();
    }

    // Every text the window shows or holds in an input.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const QLineEdit *edit : window->navigator->findChildren<QLineEdit *>())
            texts << edit->text() << edit->placeholderText();
        for (const QLabel *label : window->navigator->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }

    QString firm, owner, staff;
    QWidget *host = nullptr;
    std::unique_ptr<NavigatorWindow> window;

    // What the archive callables saw and answer.
    QString heldPassword;
    int passwordWrites = 0;

private:
    void installArchiveCallables()
    {
        using features::offers::OfferArchiveEmailFunctions;
        cloud::FunctionRegistry &registry = *core->functionRegistry();
        registry.registerCallable(OfferArchiveEmailFunctions::kSetOfferArchiveSmtpPassword,
                                  [this](cloud::CallableRequest request) -> QCoro::Task<cloud::MapValue> {
                                      heldPassword = request.data.at(QStringLiteral("password")).toString();
                                      ++passwordWrites;
                                      co_return cloud::MapValue{{QStringLiteral("passwordSet"), !heldPassword.isEmpty()}};
                                  });
        registry.registerCallable(OfferArchiveEmailFunctions::kGetOfferArchiveSmtpPasswordState,
                                  [this](cloud::CallableRequest) -> QCoro::Task<cloud::MapValue> {
                                      co_return cloud::MapValue{{QStringLiteral("passwordSet"), !heldPassword.isEmpty()}};
                                  });
    }
};

} // namespace settings_tests
