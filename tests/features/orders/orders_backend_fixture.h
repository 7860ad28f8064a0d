#pragma once

#include "features/orders/backend/offer_linked_order_pricing_sync_service.h"
#include "features/orders/backend/order_approval_functions.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/store/firestore_order_repository.h"
#include "features/orders/store/order_repositories.h"
#include "tests/features/offers/offers_backend_fixture.h"
#include "tests/features/orders/order_fixtures.h"
#include "tests/support/korvaline_server_process.h"

#include <QJsonArray>

namespace orderstest {

using namespace ::offers;
using namespace orderfixtures;

// The offers' two firms with their staff, plus an approver of orders in firm A; the orders
// feature's repositories installed as the application installs them.
class OrdersBackendFixture : public ::offers::OffersBackendFixture {
protected:
    void SetUp() override
    {
        OffersBackendFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OrderRepositories::install();
        // Approvals and the offer's price reaching its orders are the back end's, as the
        // application registers them.
        OrderApprovalFunctions::registerIn(*core->functionRegistry());
        OfferLinkedOrderPricingSyncService::registerIn(*core->triggerRegistry());
        approver = addStaff(firmA, QStringLiteral("approver@a.test"), {{"approveOrders", true}});
    }

    // Signed in through the application's sign-in, so its current user is set, as the screens
    // have it.
    void signInUser(const QString &email)
    {
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        ASSERT_TRUE(controller().currentUser().has_value());
        succeed(CompanyContext::instance().resolve(firmA, QStringLiteral("modular_tank")));
    }
    void signOutUser() { succeed(controller().signOut()); }

    static QString rootPath(const QString &company) { return QStringLiteral("companies/%1/modular_tank/root").arg(company); }
    QString orderPath(const QString &id, const QString &company = {}) const
    {
        return rootPath(company.isEmpty() ? firmA : company) + QStringLiteral("/orders/") + id;
    }
    QString recordPath(const QString &id) const { return rootPath(firmA) + QStringLiteral("/financial_records/") + id; }
    QString counterPath() const { return rootPath(firmA) + QStringLiteral("/counters/work_order_number"); }

    // An order of firm A made by `creator` from unit `unit` of `offerId`, created `micros` after
    // the fixture's instant.
    static Order anOrder(const QString &id, const QString &creator, const QStringList &grants = {},
                         const QString &offerId = QStringLiteral("offer-1"), qint64 unit = 1, qint64 micros = 0)
    {
        Order order = plainOrder(id);
        order.createdByUserId = creator;
        order.visibleToUserIds = grants;
        order.sourceOfferId = offerId;
        order.sourceOfferNumber = offerId;
        order.sourceOfferUnitIndex = unit;
        order.createdAt = at(micros);
        return order;
    }

    // Stored as the operator would store them, past every rule.
    void seedOrder(const Order &order, const QString &company = {}) { succeed(store->doc(orderPath(order.id, company)).set(OrderJson::toFirestore(order))); }
    void seedRecord(const FinancialRecord &record) { succeed(store->doc(recordPath(record.id)).set(record.toFirestore())); }

    static FinancialRecord aRecord(const Order &order, const QString &offerId, qint64 revisionNumber = 0)
    {
        FinancialRecord record;
        record.id = FinancialRecord::documentId(order.id, revisionNumber);
        record.orderId = order.id;
        record.workOrderNumber = order.workOrderNumber.value_or(3000);
        record.sourceOfferId = offerId;
        record.sourceOfferNumber = offerId;
        record.customerTitle = order.customerTitle;
        record.currency = QStringLiteral("TL");
        record.priceExclVat = 100;
        record.priceInclVat = 120;
        record.exchangeRate = 30.5;
        record.approvedAt = at(5);
        record.revisionNumber = revisionNumber;
        return record;
    }

    cloud::MapValue stored(const QString &path) { return valueOf(store->doc(path).get()).data(); }

    FirestoreOrderRepository &remoteOrders() { return dynamic_cast<FirestoreOrderRepository &>(AppRepositoryRegistry::orderRepository()); }

    QString approver;
};

// The same installation as a client of a real korvaline-server.
class OrdersServerFixture : public OrdersBackendFixture {
protected:
    void chooseBackend(cloud::DeploymentSettings &deployment) override
    {
        const testsupport::ServerForClient started = testsupport::startServerFor(server, dir.filePath(QStringLiteral("server")), deployment);
        if (started.unavailable)
            GTEST_SKIP() << started.failure.toStdString();
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    }

    void TearDown() override
    {
        for (const auto &[core, app] : computers)
            core->deleteApp(app->name());
        computers.clear();
        OrdersBackendFixture::TearDown();
    }

    // Another computer of the firm, signed in as `email` on a connection of its own: what a hostile
    // program holding that member's password could send.
    cloud::DocumentStore computerOf(const QString &email)
    {
        auto core = std::make_shared<cloud::BackEnd>(settings);
        auto app = valueOf(core->initializeApp(cloud::FirebaseOptions::fromDeploymentSettings(settings), email));
        valueOf(app->auth()->signInWithEmailAndPassword(email, QString::fromLatin1(kPassword)));
        computers.emplace_back(core, app);
        return app->documents();
    }

    std::optional<testsupport::KorvalineServerProcess> server;
    std::vector<std::pair<std::shared_ptr<cloud::BackEnd>, std::shared_ptr<cloud::BackEndSession>>> computers;
};

} // namespace orderstest
