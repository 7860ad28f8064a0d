/*
 * Builds reservations and store paths for tests, and turns a repository's callback-driven watch
 * into a plain value. A test makes a reservation here, addresses it by company and id, and reads a
 * range of days back through a watch that is cancelled once the wait ends. The using directive
 * also brings in the names of the orders fixture.
 */
#pragma once

#include "features/assembly_plan/domain/assembly_reservation.h"
#include "features/assembly_plan/repositories/assembly_reservation_repositories.h"
#include "features/assembly_plan/repositories/firestore_assembly_reservation_repository.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "tests/features/orders/orders_backend_fixture.h"

namespace assemblyplantest {

using namespace ::orderstest;
using features::assembly_plan::AssemblyReservation;
using features::assembly_plan::AssemblyReservationRepositories;
using features::assembly_plan::AssemblyReservationRepository;
using features::assembly_plan::AssemblyReservationType;
using features::assembly_plan::FirestoreAssemblyReservationRepository;
using features::assembly_plan::LocalAssemblyReservationRepository;

// A reservation of `day` by `creator`, made at the fixture's instant.
inline AssemblyReservation aReservation(const QString &id, const QString &day, const QString &creator,
                                        AssemblyReservationType type = AssemblyReservationType::placeholder)
{
    AssemblyReservation reservation;
    reservation.id = id;
    reservation.reservationDate = day;
    reservation.type = type;
    // A placeholder gets a customer and tank text but no note; a day block gets only the note.
    if (type == AssemblyReservationType::placeholder) {
        reservation.customerName = QStringLiteral("Customer of ") + id;
        reservation.tankInfoText = QStringLiteral("10 m3");
    } else {
        reservation.note = QStringLiteral("holiday");
    }
    reservation.createdByUserId = creator;
    // The instant ends in 123456 microseconds, so a round trip that keeps only milliseconds gives
    // back a different timestamp.
    reservation.createdAt = cloud::Timestamp::fromMicrosecondsSinceEpoch(1714980000123456);
    reservation.updatedAt = reservation.createdAt;
    reservation.sortAt = reservation.createdAt;
    return reservation;
}

inline QStringList reservationIds(const QList<AssemblyReservation> &reservations)
{
    QStringList ids;
    for (const AssemblyReservation &reservation : reservations)
        ids << reservation.id;
    return ids;
}

// What a watch delivered before it ended, or the failure it ended with.
struct WatchOutcome {
    // Optional, because an empty list is a real delivery and must differ from having heard
    // nothing.
    std::optional<QList<AssemblyReservation>> reservations;
    QString failure;
    bool finished() const { return reservations.has_value() || !failure.isEmpty(); }
};

inline WatchOutcome firstDelivery(AssemblyReservationRepository &repository, const QString &start, const QString &end)
{
    // Both callbacks share ownership of the outcome, so a call that arrives after this function
    // returns still writes to live memory.
    auto outcome = std::make_shared<WatchOutcome>();
    features::assembly_plan::ReservationWatch watch = repository.watchReservationsInRange(
        start, end, [outcome](const QList<AssemblyReservation> &reservations) { outcome->reservations = reservations; },
        [outcome](std::exception_ptr error, bool) { outcome->failure = describe(error); });
    // A timeout fails the test without returning early, so the watch is still cancelled and the
    // caller gets an unfinished outcome.
    EXPECT_TRUE(testsupport::waitUntil([&] { return outcome->finished(); }));
    watch.cancel();
    return *outcome;
}

inline QString reservationPath(const QString &company, const QString &id)
{
    return QStringLiteral("companies/%1/modular_tank/root/assembly_reservations/%2").arg(company, id);
}

} // namespace assemblyplantest
