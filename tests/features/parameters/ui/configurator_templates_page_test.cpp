/*
 * Follows the firm's templates from the parameters page's link to a confirmed deletion, against
 * the back end that the accounts fixture provides. Documents are seeded at the firm's templates
 * path, the open card shows them as rows, and what remains after a deletion is counted in the
 * store as well as on the card. Effects that arrive later are waited for with waitUntil() before
 * anything is compared. The template controller is a singleton, so it is reset around each test.
 */
#include "common/widgets/vyrel_dialog_route.h"
#include "features/calculator/controllers/configurator_template_controller.h"
#include "features/parameters/pages/parameters_configurator_templates_page.h"
#include "features/parameters/widgets/configurator_templates_parameters_card.h"
#include "features/parameters/widgets/parameters_tappable_list_row.h"
#include "tests/features/parameters/ui/parameters_ui_fixture.h"

#include <QTest>

#include <algorithm>

using namespace parameters_tests;

namespace {

using features::calculator::ConfiguratorTemplate;
using features::calculator::ConfiguratorTemplateController;

// Just the a side can be given a half module here, the others take whole numbers: (2, true, 3, 2)
// is listed as 2.5 x 3 x 2.
ConfiguratorTemplate geometry(int a, bool aHalf, int b, int h, const QString &description)
{
    ConfiguratorTemplate t;
    t.description = description;
    t.aFull = a;
    t.aHalf = aHalf;
    t.bFull = b;
    t.hFull = h;
    return t;
}

// The templates page on the real back end, reached from the parameters page's link; the firm's
// templates are written straight to the back end, as the configurator of another computer would.
class ConfiguratorTemplatesPageTest : public ParametersUiFixture {
protected:
    void SetUp() override
    {
        ParametersUiFixture::SetUp();
        ConfiguratorTemplateController::resetInstanceForTesting();
    }
    void TearDown() override
    {
        // The window goes first, so that the page is destroyed before the controller and the back
        // end behind it.
        window.reset();
        ConfiguratorTemplateController::resetInstanceForTesting();
        ParametersUiFixture::TearDown();
    }

    QString templatesPath() const { return QStringLiteral("companies/%1/modular_tank/root/configurator_templates").arg(firm); }
    void seed(const ConfiguratorTemplate &value)
    {
        // The document's name comes from the geometry, so seeding the same geometry twice writes
        // to one document, not two.
        succeed(store->collection(templatesPath()).doc(value.geometryIdValue()).set(value.toCreateFirestore(owner)));
    }
    int storedTemplates() { return count(templatesPath()); }

    ConfiguratorTemplatesParametersCard *openFromParameters()
    {
        auto *parameters = openPage<ParametersPage>();
        if (!parameters || !parameters->linkRow(ParametersPage::Link::configuratorTemplates))
            return nullptr;
        QTest::mouseClick(parameters->linkRow(ParametersPage::Link::configuratorTemplates), Qt::LeftButton);
        auto *page = waitFor<ParametersConfiguratorTemplatesPage>();
        return page ? page->card() : nullptr;
    }

    // Taps the row at `index` and waits for the delete confirmation; its confirm button.
    QWidget *askToDelete(ConfiguratorTemplatesParametersCard *card, int index)
    {
        // QList::at() needs a valid index and does not wait, so the row must be on the card before
        // this is called.
        QTest::mouseClick(card->rows().at(index)->tapTarget(), Qt::LeftButton);
        QWidget *confirm = nullptr;
        testsupport::waitUntil([&] {
            auto *dialog = qobject_cast<VyrelDialogRoute *>(window->navigator->topRoute());
            // Stays null while the top route is not a dialog or holds no such button, which is why
            // callers check the result before they click it.
            confirm = dialog && dialog->widget() ? dialog->widget()->findChild<QWidget *>(QStringLiteral("confirmButton")) : nullptr;
            return confirm && confirm->isVisible();
        });
        return confirm;
    }
};

TEST_F(ConfiguratorTemplatesPageTest, ListsTheFirmsTemplatesBySizeAndDeletesOnlyAfterConfirmation)
{
    signIn(QStringLiteral("manager@firm.test"));
    ConfiguratorTemplatesParametersCard *card = openFromParameters();
    ASSERT_NE(card, nullptr);
    // The empty notice has to be seen after loading has ended: the seeds below then reach a page
    // that is already open, and the rows can come from nothing else.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const QList<QWidget *> empty = card->findChildren<QWidget *>(QStringLiteral("configuratorTemplatesEmpty"));
        return !ConfiguratorTemplateController::instance().isLoading()
            && std::any_of(empty.begin(), empty.end(), [](QWidget *w) { return w->isVisible(); });
    }));

    // Equal volumes by description regardless of case; a blank description is left out.
    seed(geometry(3, false, 2, 2, QStringLiteral("beta")));
    seed(geometry(2, false, 3, 2, QStringLiteral("Alpha")));
    seed(geometry(2, true, 3, 2, QStringLiteral("  ")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->rowTexts().size() == 3; }));
    // 3 x 2 x 2 and 2 x 3 x 2 are both 12 modules and 15.12 m³, or 1.26 m³ a module; 2.5 x 3 x 2
    // is 15 modules, so 15 x 1.26 = 18.90 m³ and it sorts last.
    EXPECT_EQ(card->rowTexts(), QStringList({QStringLiteral("15.12 m³ · Alpha · 2 x 3 x 2"), QStringLiteral("15.12 m³ · beta · 3 x 2 x 2"),
                                             QStringLiteral("18.90 m³ · 2.5 x 3 x 2")}));

    QWidget *confirm = askToDelete(card, 0);
    ASSERT_NE(confirm, nullptr);
    // Going back closes the dialog without an answer, which must count as a refusal.
    window->navigator->handleBackRequest();
    ASSERT_TRUE(testsupport::waitUntil([&] { return qobject_cast<VyrelDialogRoute *>(window->navigator->topRoute()) == nullptr; }));
    EXPECT_EQ(storedTemplates(), 3);
    EXPECT_EQ(card->rowTexts().size(), 3);

    // Asked for afresh, because the earlier button belonged to the dialog that has just closed.
    confirm = askToDelete(card, 0);
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->rowTexts().size() == 2; }));
    EXPECT_EQ(card->rowTexts().first(), QStringLiteral("15.12 m³ · beta · 3 x 2 x 2"));
    EXPECT_EQ(storedTemplates(), 2);

    // The rows are written in the user's notation.
    LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    // Emitted by hand, as the test switches the language directly and the open card has to be told
    // to write its rows again.
    Q_EMIT VyrelThemeScope::instance().languageChanged();
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->rowTexts().size() == 2; }));
    EXPECT_EQ(card->rowTexts().last(), QStringLiteral("18,90 m³ · 2,5 x 3 x 2"));
}

} // namespace
