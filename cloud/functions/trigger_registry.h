#pragma once

#include "cloud/cloud_export.h"
#include "cloud/firestore/firebase_firestore.h"
#include "cloud/firestore/resource_path.h"
#include "cloud/firestore/value.h"

#include <QCoroTask>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace cloud {

class FirestoreClient;

// One committed write of a watched document, as a trigger sees it.
struct TriggerEvent {
    // The document's full path ("companies/c1/announcements/a1").
    QString path;
    // The pattern's wildcards by name: "companyId" -> "c1", "id" -> "a1".
    std::map<QString, QString> params;
    // The fields before the commit; none when the commit created the document.
    std::optional<MapValue> before;
    // The fields after the commit. Deletions start no trigger.
    MapValue after;
    // The account whose write created the document (empty when the back end created it), and
    // the account whose commit this is (empty for the back end's own writes). Both come from
    // the sign-in, never from the document's fields.
    QString createdBy;
    QString writtenBy;
    // The store with the back end's own privileges: no access rule applies to it.
    FirebaseFirestore store;
};

// The back end's triggers: work that runs after a commit that creates or changes a document of
// a watched collection (completing a pending announcement, writing inbox entries).
//
// A trigger runs where the back end runs, on the thread of the store that committed, on a later
// turn of its event loop: never inside the writer's commit. Its writes go through the privileged
// store and start triggers of their own, so a trigger must leave a document it has finished in a
// state it ignores. A failing trigger is logged; the commit that started it stands.
class KORVALINE_CLOUD_EXPORT TriggerRegistry : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<QCoro::Task<void>(TriggerEvent event)>;

    // `pattern` names a collection group with wildcards in braces, alternating collection and
    // document segments: "companies/{companyId}/announcements/{id}". A later registration of the
    // same name replaces the earlier one.
    void registerTrigger(const QString &name, const QString &pattern, Handler handler);
    void unregisterTrigger(const QString &name);
    QStringList names() const;

    // The wildcards of `pattern` when `path` matches it segment by segment, else none.
    static std::optional<std::map<QString, QString>> match(const QString &pattern, const ResourcePath &path);

    // Whether some registered pattern matches a write of `path`; the commit path asks this
    // before it keeps a write for later.
    bool watches(const ResourcePath &path) const;

    // One write of a commit that stood, as the commit path keeps it.
    struct Write {
        ResourcePath path;
        std::optional<MapValue> before;
        MapValue after;
        QString createdBy;
    };

    // Called by the store after a commit stands: queues one run per matching trigger and write,
    // started on a later turn of this thread's event loop. `privileged` is the rule-free store on
    // the same database that the runs write through; `writtenBy` the committing account.
    void dispatch(const std::shared_ptr<FirestoreClient> &privileged, const QString &writtenBy, const std::vector<Write> &writes);

    // Runs queued or running, counted across every store of this registry.
    int pendingCount() const;
    // Completes once no run is queued or running, the runs that earlier runs started included.
    // Tests await it to see a trigger's outcome without guessing at times.
    QCoro::Task<void> waitForIdle();

Q_SIGNALS:
    void idle();

private:
    struct Entry {
        QString pattern;
        Handler handler;
    };

    struct Run {
        Handler handler;
        TriggerEvent event;
    };

    // The runs of one trigger go one after the other in commit order, so a trigger that reads
    // its earlier outcomes (a cooldown) never races itself.
    QCoro::Task<void> drain(QString name);
    // The failure's description, none when the run succeeded.
    static QCoro::Task<std::optional<QString>> runOne(Handler handler, TriggerEvent event);
    void finishRun();

    mutable QMutex mutex_;
    std::map<QString, Entry> triggers_;
    std::map<QString, std::vector<Run>> queues_;
    std::map<QString, bool> draining_;
    int pending_ = 0;
};

} // namespace cloud
