#pragma once

#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "tests/common/widget_test_support.h"
#include "tests/core/support/settings_store_fixture.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLineEdit>

// The pricing pages of a manager's desktop in local-only mode (the device's manager switch
// grants the rights there), shown in a window with a navigator over a temporary settings store.
class PricePagesFixture : public SettingsStoreFixture {
protected:
    void SetUp() override
    {
        SettingsStoreFixture::SetUp();
        settings().setLocale(QStringLiteral("en"));
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        settings().setIsManager(true);
        VyrelThemeScope::instance(); // follows the new store's language and theme
    }

    void TearDown() override
    {
        window.reset();
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        SettingsStoreFixture::TearDown();
    }

    QWidget *showHost(QSize size = QSize(900, 1400))
    {
        host = new QWidget;
        window = std::make_unique<NavigatorWindow>(host, size);
        return host;
    }

    template <class Page>
    Page *openPage(QSize size = QSize(900, 1400))
    {
        if (!host)
            showHost(size);
        core::DetachedTask::start(Page::open(host));
        Page *page = nullptr;
        testsupport::waitUntil([&] {
            page = window->find<Page>();
            return page != nullptr;
        });
        return page;
    }

    template <class Page>
    bool waitForClosed()
    {
        return testsupport::waitUntil([&] { return window->find<Page>() == nullptr; });
    }

    // Replaces the text of an input as the user would type it.
    static void typeInto(QLineEdit *editor, const QString &text)
    {
        editor->setFocus();
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
    }

    QWidget *host = nullptr;
    std::unique_ptr<NavigatorWindow> window;
};
