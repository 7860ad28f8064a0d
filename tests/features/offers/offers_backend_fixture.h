#pragma once

#include "cloud/documents/document_reference.h"
#include "cloud/documents/listener_registration.h"
#include "core/firebase/firebase_service.h"
#include "core/models/organization_settings.h"
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/calculator/domain/calculator_settings.h"
#include "features/offers/backend/offer_pricing_functions.h"
#include "features/offers/domain/offer.h"
#include "features/offers/repositories/offer_repositories.h"
#include "tests/features/auth/accounts_fixture.h"

#include <QDateTime>

using namespace features::offers;

namespace offers {

using namespace accounts;

// The volume the back end gives an offer's tank with a firm's default module sizes: what a
// configurator of such a firm shows and stores.
inline double tankVolumeM3(const Offer &offer)
{
    const core::OrganizationSettings firm = core::OrganizationSettings::defaults();
    const features::calculator::CalculatorSettings::Scope scope({firm.fullModuleWidth(), firm.fullModuleLength(), firm.halfModuleWidth()},
                                                                firm.eurRate());
    return features::calculator::BomCalculatorService(offer.toTankParameters(), firm.thicknessRules()).volumeM3();
}

// Two firms on one back end. Firm A has its founder (the root), a clerk without rights, a
// quoting clerk, an order clerk and a viewer of every record; firm B has its founder only.
class OffersBackendFixture : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        OfferRepositories::install();
        // Offers are created and priced by the back end's functions, as the application has them.
        OfferPricingFunctions::registerIn(*core->functionRegistry());
        std::tie(firmA, ownerA) = registerFirm(QStringLiteral("owner@a.test"));
        std::tie(firmB, ownerB) = registerFirm(QStringLiteral("owner@b.test"));
        staff = addStaff(firmA, QStringLiteral("staff@a.test"));
        quoter = addStaff(firmA, QStringLiteral("quoter@a.test"), {{"createQuotes", true}});
        orderClerk = addStaff(firmA, QStringLiteral("orders@a.test"), {{"createOrders", true}});
        viewer = addStaff(firmA, QStringLiteral("viewer@a.test"), {{"viewAllRecords", true}});
    }

    // The account signed in and its firm active, as after a sign-in.
    void signInAs(const QString &email, const QString &company)
    {
        valueOf(auth()->signInWithEmailAndPassword(email, QString::fromLatin1(kPassword)));
        succeed(CompanyContext::instance().resolve(company, QStringLiteral("modular_tank")));
    }

    AppUser userOf(const QString &company, const QString &uid)
    {
        const cloud::DocumentSnapshot doc = valueOf(store->doc(QStringLiteral("companies/%1/users/%2").arg(company, uid)).get());
        cloud::MapValue data = doc.data();
        data[QStringLiteral("id")] = uid;
        return AppUser::fromFirestore(data);
    }

    static QString offersPath(const QString &company) { return QStringLiteral("companies/%1/modular_tank/root/offers").arg(company); }
    QString offerPath(const QString &company, const QString &id) const { return offersPath(company) + QLatin1Char('/') + id; }

public:
    // An offer numbered by `millis` (larger is newer by number) and dated `day` days into 2026.
    static Offer offer(const QString &id, qint64 millis, int day, const QString &creator, const QStringList &grants = {}, bool revision = false)
    {
        Offer o;
        o.id = id;
        o.offerNumber = QString::number(millis, 16).toUpper();
        o.customerTitle = QStringLiteral("Customer ") + id;
        o.city = QStringLiteral("Izmir");
        o.currency = QStringLiteral("TL");
        o.priceExclVat = 1000;
        o.priceInclVat = 1200;
        o.date = QDateTime(QDate(2026, 1, 1).addDays(day), QTime(10, 0));
        o.aFull = 2;
        o.bFull = 2;
        o.hFull = 2;
        o.volume = tankVolumeM3(o);
        o.material = QStringLiteral("Galvaniz");
        o.createdByUserId = creator;
        o.visibleToUserIds = grants;
        if (revision) {
            o.isRevision = true;
            o.revisionNumber = 2;
            o.parentOfferId = QStringLiteral("parent");
        }
        return o;
    }

    // Stored as the operator would store it, past every rule.
    void seed(const QString &company, const Offer &o) { succeed(store->doc(offerPath(company, o.id)).set(o.toFirestore())); }

    static QStringList idsOf(const QList<Offer> &offers)
    {
        QStringList ids;
        for (const Offer &o : offers)
            ids << o.id;
        return ids;
    }

protected:
    cloud::DocumentStore client() { return FirebaseService::instance().firestore(); }

    QString firmA, ownerA, firmB, ownerB, staff, quoter, orderClerk, viewer;
};

} // namespace offers
