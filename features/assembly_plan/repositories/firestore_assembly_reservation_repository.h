#pragma once

#include "core/firebase/firestore_path_resolver.h"

#include <functional>

#include "cloud/documents/collection_reference.h"
#include "cloud/documents/value.h"
#include "features/assembly_plan/repositories/local_assembly_reservation_repository.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::assembly_plan {

// Reservations as documents of "assembly_reservations" under the active tenant's product root,
// under their ids, written whole when created and as field updates when changed. Every reservation a watch delivers and every one this device
// saves is copied into the local mirror, after the back end took it; the watch has no local
// fallback.
class FirestoreAssemblyReservationRepository : public AssemblyReservationRepository {
public:
    // The firm's paths: the active tenant's unless given (another computer's, in tests).
    using PathScope = std::function<core::FirestorePathResolver()>;

    explicit FirestoreAssemblyReservationRepository(
        LocalAssemblyReservationRepository local = LocalAssemblyReservationRepository(LocalAssemblyReservationRepository::Scope::firm),
        PathScope scope = {});

    ReservationWatch watchReservationsInRange(QString startKey, QString endKey, ReservationsCallback onReservations,
                                              ErrorCallback onError = {}) override;
    QCoro::Task<void> saveReservation(AssemblyReservation reservation) override;
    QCoro::Task<void> deleteReservation(QString id) override;
    // Field updates in one transaction checked against what the plan showed
    // (core::ShownCopyUpdate); then the local mirror.
    QCoro::Task<AssemblyReservation> updateReservation(AssemblyReservation shown, AssemblyReservation edited) override;
    // One batch of field updates over the firm's orders and reservations; then the local mirror.
    QCoro::Task<void> savePlacement(AssemblyPlanPlacementWrite placement) override;

    // The stored document form: the JSON form with the instants as timestamps.
    static cloud::MapValue toFirestore(const AssemblyReservation &reservation);
    // None for a retired type. Throws core::FormatException for a document that does not read,
    // "Unsupported assembly reservation date: " and the value for an instant of another kind.
    static std::optional<AssemblyReservation> tryMapDocument(const QString &documentId, const cloud::MapValue &data);

    LocalAssemblyReservationRepository &local() { return local_; }

private:
    static core::FirestorePathResolver pathsOf(const PathScope &scope);
    cloud::CollectionReference collection() const;

    LocalAssemblyReservationRepository local_;
    PathScope scope_;
};

} // namespace features::assembly_plan
