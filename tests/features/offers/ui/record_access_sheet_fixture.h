/*
 * Stages a signed-in quoter, a stored offer and a navigator window, so that a test can open the
 * access sheet over real back-end data. SetUp stores the staff and the offer before signing in;
 * open() then shows the sheet and keeps its completion in closed_. A test can check the outcome in
 * three places: the rows on screen, the lists that onSaved collected in saved, and the offer
 * document read back through the store.
 */
#pragma once

#include "core/localization/label_translation.h"
#include "features/offers/pages/record_access/record_access_manage_body.h"
#include "features/offers/pages/record_access/record_access_sheet.h"
#include "features/offers/pages/record_access/record_access_sheet_session.h"
#include "features/offers/pages/record_access/record_access_user_row.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/offers_backend_fixture.h"

#include <QAbstractButton>
#include <QLabel>

using namespace features;
using namespace features::offers;

namespace offers {

// Firm A's quoter made the offer "quote" and listed the first seller and an id that belongs to
// nobody in the firm. The second seller is the only one who may still be added.
class RecordAccessSheetTest : public OffersBackendFixture {
protected:
    void SetUp() override
    {
        OffersBackendFixture::SetUp();
        // The tests compare visible text such as "Has access" and "Access list saved.", so the
        // language is fixed before any widget exists.
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        seller1 = addStaff(firmA, QStringLiteral("deniz@a.test"), {{"createQuotes", true}});
        seller2 = addStaff(firmA, QStringLiteral("ece@a.test"), {{"createQuotes", true}});
        rename(quoter, QStringLiteral("Selin Kara"));
        rename(seller1, QStringLiteral("Deniz Aksoy"));
        rename(seller2, QStringLiteral("Ece Tan"));
        seed(firmA, offer(QStringLiteral("quote"), 0x1000, 1, quoter, {seller1, kGhost}));
        succeed(controller().signIn(QStringLiteral("quoter@a.test"), QString::fromLatin1(kPassword)));
        // The label stands for the page under the sheet; open() finds it by its type and opens the
        // sheet from it.
        window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("detail")));
    }
    void TearDown() override
    {
        // The window goes first, so no sheet is left holding an onSaved callback into this fixture
        // or using the back end while that is torn down.
        window_.reset();
        // The language is static state that outlives the fixture; without this line English would
        // leak into later tests.
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        OffersBackendFixture::TearDown();
    }

    void rename(const QString &uid, const QString &name)
    {
        succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firmA, uid)).update(cloud::MapValue{{QStringLiteral("name"), name}}));
    }

    // An omitted argument means the seeded value, while an empty one is taken literally:
    // config(QStringList{}, QString()) gives an empty list and an empty creator id, not the
    // quoter.
    RecordAccessSheetConfig config(std::optional<QStringList> visible = std::nullopt, std::optional<QString> creator = std::nullopt)
    {
        RecordAccessSheetConfig c;
        c.target = RecordAccessTarget::offer;
        c.recordId = QStringLiteral("quote");
        c.creatorUserId = creator ? creator : std::optional<QString>(quoter);
        c.visibleToUserIds = visible ? *visible : QStringList{seller1, kGhost};
        c.onSaved = [this](const QStringList &stored) { saved << stored; };
        return c;
    }

    // Opens the sheet and waits until the users are loaded.
    RecordAccessSheet *open(RecordAccessSheetConfig c)
    {
        closed_ = showRecordAccessSheet(std::move(c), window_->find<QLabel>());
        RecordAccessSheet *sheet = nullptr;
        // A timeout is only recorded here and does not stop the test, so the result can be null
        // and callers assert it before use.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            sheet = window_->find<RecordAccessSheet>();
            return sheet && !sheet->session()->isLoading();
        }));
        return sheet;
    }

    QStringList storedList()
    {
        const cloud::Value value = valueOf(store->doc(offerPath(firmA, QStringLiteral("quote"))).get()).get(QStringLiteral("visibleToUserIds"));
        QStringList ids;
        for (const cloud::Value &id : value.toArray())
            ids << id.toString();
        return ids;
    }

    // Gives one string per row in screen order, such as "Deniz Aksoy / Has access [x]"; the "[x]"
    // appears only where the row has a revoke button.
    static QStringList shownRows(RecordAccessSheet *sheet)
    {
        QStringList rows;
        for (RecordAccessUserRow *row : sheet->manageBody()->rows())
            rows << row->name() + QStringLiteral(" / ") + row->roleLabel() + (row->revokeButton() ? QStringLiteral(" [x]") : QString());
        return rows;
    }

    // The confirmation dialog's button named `name`, once it is on screen.
    QAbstractButton *dialogButton(const QString &name)
    {
        QAbstractButton *button = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] {
            button = window_->find<QAbstractButton>(name);
            return button && button->isVisible();
        }));
        return button;
    }

    static inline const QString kGhost = QStringLiteral("left-the-firm");
    QString seller1, seller2;
    // Gains one entry per onSaved call, so its size counts the completed saves.
    QList<QStringList> saved;
    QFuture<void> closed_;
    std::unique_ptr<NavigatorWindow> window_;
};

} // namespace offers
