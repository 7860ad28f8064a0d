#pragma once

#include "core/stores/firm_scoped_device_cache.h"
#include "features/assembly_plan/repositories/assembly_reservation_repository.h"
#include "features/features_namespace.h"

#include <QMap>

namespace features::assembly_plan {

// Reservations kept in the device's preferences under "assembly_reservations_v1": one JSON text,
// an object of the reservations' maps by id (the key is the id, whatever the map says). The whole
// store in the local-only mode; behind the back end the copy of what this device saw and wrote,
// for the firm in use only. An entry that cannot be read is logged and skipped; a text that does
// not decode reads as an empty store and is backed up before the next write replaces it.
class LocalAssemblyReservationRepository : public AssemblyReservationRepository,
                                           public core::FirmScopedDeviceCache<LocalAssemblyReservationRepository> {
public:
    static constexpr const char *kStorageKey = "assembly_reservations_v1";

    explicit LocalAssemblyReservationRepository(Scope scope = Scope::device);

    static void clearFirmCaches();

    // Delivers the range once and ends; a later save does not deliver again.
    ReservationWatch watchReservationsInRange(QString startKey, QString endKey, ReservationsCallback onReservations,
                                              ErrorCallback onError = {}) override;
    QCoro::Task<void> saveReservation(AssemblyReservation reservation) override;
    // This device is the only writer: the edited copy, whole.
    QCoro::Task<AssemblyReservation> updateReservation(AssemblyReservation shown, AssemblyReservation edited) override;
    QCoro::Task<void> deleteReservation(QString id) override;
    // The firm's mirror takes the reservations as written. The device's own store checks that
    // every order and reservation is still there before it writes anything (core::StateError
    // otherwise), then applies the changed fields.
    QCoro::Task<void> savePlacement(AssemblyPlanPlacementWrite placement) override;

    QList<AssemblyReservation> getReservationsInRange(const QString &startKey, const QString &endKey) const;
    // Every readable stored reservation by id, retired types left out.
    QMap<QString, AssemblyReservation> loadAll() const;

    // Puts the reservations under their ids in one write; throws what the preferences throw.
    void store(const QList<AssemblyReservation> &reservations) const;
    // As `store`, with failures logged and never passed on: the back end's copy.
    void storeCopy(const QList<AssemblyReservation> &reservations) const;
    void remove(const QString &id) const;
    void removeCopy(const QString &id) const;
};

} // namespace features::assembly_plan
