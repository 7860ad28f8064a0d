/*
 * Copies the legacy documents in six steps that run one after another. migrateIfNeeded sorts out
 * the companies with nothing to do, then passes each step to runMigrationStep, which turns its
 * outcome into a bool; completion is recorded only if all six are true. Legacy reads go through
 * getLegacyDocument and getLegacyCollection, where a refusal becomes none. Progress is not stored:
 * a repeated run finds out from the target itself what is still missing.
 */
#include "core/services/firestore_legacy_migration_service.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/set_options.h"
#include "cloud/documents/write_batch.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_path_resolver.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firestore_legacy_migration_constants.h"
#include "core/services/firestore_legacy_migration_state.h"

#include <QDebug>
#include <QSet>
#include <QStringList>

namespace core {

namespace {

const QString kPermissionDenied = QStringLiteral("permission-denied");
// Subcollections are not copied along with their user document, so one that is not listed here
// stays behind.
const QStringList kUserSubcollections{QStringLiteral("active_session"), QStringLiteral("session_events")};

} // namespace

FirestoreLegacyMigrationService::FirestoreLegacyMigrationService()
    : FirestoreLegacyMigrationService(FirebaseService::instance().firestore())
{
}

FirestoreLegacyMigrationService::FirestoreLegacyMigrationService(cloud::DocumentStore firestore)
    : firestore_(std::move(firestore))
{
}

QCoro::Task<void> FirestoreLegacyMigrationService::migrateIfNeeded(QString companyId)
{
    // Later work uses the trimmed id, so " company " is still recognised as the legacy company.
    const QString id = companyId.trimmed();
    if (id.isEmpty() || FirestoreLegacyMigrationState::isComplete(id))
        co_return;
    if (id != FirestoreLegacyMigrationConstants::kLegacyCompanyId) {
        // The older layout held one firm's data only; copying it into any other firm would hand
        // that firm someone else's customers and offers.
        auto marking = FirestoreLegacyMigrationState::markComplete(id);
        co_await marking;
        co_return;
    }

    // Awaited outside runMigrationStep, so a blocked guard ends the whole call instead of counting
    // as one failed step.
    co_await FirebaseConnectivityGuard::requireAccess();
    const FirestorePathResolver resolver(firestore_, id, FirestoreLegacyMigrationConstants::kTargetProductId);

    bool finished = true;
    auto company = runMigrationStep([this, id] { return writeCompanyDocument(id); }, QStringLiteral("company document"));
    // The await stands before the && so that the step's result is collected even after an earlier
    // failure. If the users step gives false and the app configuration true, true && false keeps
    // finished at false.
    finished = co_await company && finished;
    auto users = runMigrationStep([this, id] { return migrateUsers(id); }, QStringLiteral("users"));
    finished = co_await users && finished;
    auto appConfig = runMigrationStep(
        [this, target = resolver.appConfigDocument()] { return migrateDocument(QStringLiteral("app_config/global"), target); },
        QStringLiteral("app config"));
    finished = co_await appConfig && finished;
    auto settings = runMigrationStep(
        [this, target = resolver.organizationSettingsDocument()] {
            return migrateDocument(QStringLiteral("organization_settings/global"), target);
        },
        QStringLiteral("organization settings"));
    finished = co_await settings && finished;
    auto offers = runMigrationStep(
        [this, target = resolver.offersCollection()] { return migrateCollection(QStringLiteral("offers"), target); },
        QStringLiteral("offers"));
    finished = co_await offers && finished;
    // The source lies under one fixed legacy user, while the target lies directly under the
    // product root, outside any user.
    auto tank = runMigrationStep(
        [this, target = resolver.productRootDocument().collection(QStringLiteral("configs")).doc(QStringLiteral("current_tank"))] {
            return migrateDocument(QStringLiteral("users/default_user/configs/current_tank"), target);
        },
        QStringLiteral("tank configuration"));
    finished = co_await tank && finished;

    // A step that failed is tried again at the next sign-in; what it already copied stays and
    // is not copied twice.
    if (finished) {
        auto marking = FirestoreLegacyMigrationState::markComplete(id);
        co_await marking;
    }
}

QCoro::Task<bool> FirestoreLegacyMigrationService::runMigrationStep(Step step, QString label)
{
    const QString prefix = QStringLiteral("Legacy Firestore migration failed during ") + label + QStringLiteral(": ");
    try {
        // The step is called inside the try, so an exception from the call itself is handled like
        // one from the await.
        auto running = step();
        co_await running;
        co_return true;
    } catch (const cloud::BackEndException &e) {
        // The legacy reads already absorb their own refusals, so one that arrives here comes from
        // reading or writing the target. Counting it as a failure would keep the company from ever
        // being marked done while the rules stay as they are, and each sign-in would run all steps
        // again.
        if (e.code() == kPermissionDenied)
            co_return true;
        qDebug().noquote() << prefix + e.code();
    } catch (const std::exception &e) {
        qDebug().noquote() << prefix + QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << prefix + QStringLiteral("unknown error");
    }
    co_return false;
}

QCoro::Task<void> FirestoreLegacyMigrationService::writeCompanyDocument(QString companyId)
{
    const FirestorePathResolver resolver(firestore_, companyId, FirestoreLegacyMigrationConstants::kTargetProductId);
    // Unlike the other steps, this one writes without looking for an existing document, so each
    // run renews "updatedAt". The merge leaves the company's other fields alone.
    cloud::MapValue data;
    data.insert_or_assign(QStringLiteral("companyId"), cloud::Value(companyId));
    data.insert_or_assign(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
    auto writing = resolver.companyDocument().set(std::move(data), cloud::SetOptions::merge());
    co_await writing;
}

QCoro::Task<void> FirestoreLegacyMigrationService::migrateUsers(QString companyId)
{
    const FirestorePathResolver resolver(firestore_, companyId, FirestoreLegacyMigrationConstants::kTargetProductId);
    auto reading = getLegacyCollection(QStringLiteral("users"));
    const std::optional<std::vector<cloud::DocumentSnapshot>> users = co_await reading;
    // A refused read and an empty collection both end the step normally, so it counts as finished.
    if (!users || users->empty())
        co_return;
    auto copying = copyMissingDocuments(*users, resolver.usersCollection());
    co_await copying;
    // The sessions of every legacy user, also of users copied by an earlier run that stopped
    // before reaching their sessions.
    for (const cloud::DocumentSnapshot &user : *users) {
        const QString legacyUser = QStringLiteral("users/") + user.id();
        const cloud::DocumentReference targetUser = resolver.usersCollection().doc(user.id());
        // For a user "u1" this copies users/u1/active_session and then users/u1/session_events to
        // the same names below the target user. An exception here ends the whole step, and the
        // remaining users wait for the next run.
        for (const QString &sub : kUserSubcollections) {
            auto subcopying = migrateCollection(legacyUser + u'/' + sub, targetUser.collection(sub));
            co_await subcopying;
        }
    }
}

QCoro::Task<void> FirestoreLegacyMigrationService::migrateDocument(QString legacyPath, cloud::DocumentReference target)
{
    // The target is checked first, so the legacy document is read only when there is something to
    // copy. An existing target counts as done whatever it contains, which protects settings the
    // firm has changed since.
    auto checking = target.get();
    const cloud::DocumentSnapshot existing = co_await checking;
    if (existing.exists())
        co_return;
    auto reading = getLegacyDocument(legacyPath);
    const std::optional<cloud::DocumentSnapshot> legacy = co_await reading;
    if (!legacy)
        co_return;
    auto writing = target.set(legacy->data(), cloud::SetOptions::merge());
    co_await writing;
}

// Covers one level only: subcollections of the copied documents need a call of their own, as
// migrateUsers makes for the sessions.
QCoro::Task<void> FirestoreLegacyMigrationService::migrateCollection(QString legacyPath,
                                                                     cloud::CollectionReference target)
{
    auto reading = getLegacyCollection(legacyPath);
    const std::optional<std::vector<cloud::DocumentSnapshot>> documents = co_await reading;
    if (!documents || documents->empty())
        co_return;
    auto copying = copyMissingDocuments(*documents, target);
    co_await copying;
}

QCoro::Task<std::optional<cloud::DocumentSnapshot>> FirestoreLegacyMigrationService::getLegacyDocument(QString path)
{
    cloud::DocumentSnapshot snapshot;
    try {
        auto reading = firestore_.doc(path).get();
        snapshot = co_await reading;
    } catch (const cloud::BackEndException &e) {
        // Other errors must go on to runMigrationStep. Returned as none, an interrupted read would
        // look like missing data, and the company could be marked done without its documents.
        if (e.code() != kPermissionDenied)
            throw;
        co_return std::nullopt;
    }
    // Treating a document without fields as absent keeps the migration from creating an empty
    // target.
    if (!snapshot.exists() || snapshot.data().empty())
        co_return std::nullopt;
    co_return snapshot;
}

QCoro::Task<std::optional<std::vector<cloud::DocumentSnapshot>>> FirestoreLegacyMigrationService::getLegacyCollection(
    QString path)
{
    cloud::QuerySnapshot snapshot;
    try {
        auto reading = firestore_.collection(path).get();
        snapshot = co_await reading;
    } catch (const cloud::BackEndException &e) {
        if (e.code() != kPermissionDenied)
            throw;
        co_return std::nullopt;
    }
    // An empty collection gives an empty vector, not none; none stands for a refusal alone.
    co_return snapshot.docs();
}

QCoro::Task<void> FirestoreLegacyMigrationService::copyMissingDocuments(std::vector<cloud::DocumentSnapshot> documents,
                                                                        cloud::CollectionReference target)
{
    // One listing of the target replaces an existence check per document. It also lets a repeated
    // run skip what earlier batches have committed.
    auto listing = target.get();
    const cloud::QuerySnapshot existing = co_await listing;
    QSet<QString> present;
    for (const cloud::DocumentSnapshot &document : existing.docs())
        present.insert(document.id());

    cloud::WriteBatch batch = firestore_.batch();
    int pending = 0;
    for (const cloud::DocumentSnapshot &document : documents) {
        if (present.contains(document.id()))
            continue;
        batch.set(target.doc(document.id()), document.data(), cloud::SetOptions::merge());
        // Only documents really added are counted. With 850 missing ones, two batches of 400 are
        // committed here and the last 50 after the loop; with exactly 400, pending is back at 0
        // and no empty batch follows.
        if (++pending == FirestoreLegacyMigrationConstants::kBatchSize) {
            auto committing = batch.commit();
            co_await committing;
            // A committed batch is not reused; the next writes go into a new one.
            batch = firestore_.batch();
            pending = 0;
        }
    }
    if (pending > 0) {
        auto committing = batch.commit();
        co_await committing;
    }
}

} // namespace core
