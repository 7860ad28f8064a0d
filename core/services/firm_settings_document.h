#pragma once

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/listener_registration.h"
#include "core/firebase/firestore_path_resolver.h"
#include "core/utils/app_clock.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace core {

// The one document in which the signed-in firm keeps a settings record. It holds nothing but the
// way to the document, which is resolved at every call: each call sees the tenant active then, a
// change of tenant needs no notice, and without a tenant there is nothing to read or write.
class FirmDocument {
public:
    using DocumentSource = std::function<std::optional<cloud::DocumentReference>()>;
    // Where the document lies in a tenant, e.g. &FirestorePathResolver::appConfigDocument.
    using Locator = cloud::DocumentReference (FirestorePathResolver::*)() const;

    // Which guard a call awaits before it resolves the document: a write refused by the write
    // guard fails as not saved (FirebaseWriteBlockedException).
    enum class Access { read, write };

    // The document that `locate` names in the active tenant.
    explicit FirmDocument(Locator locate);
    explicit FirmDocument(DocumentSource source);

    // None without a tenant. No connectivity check: a listener waits by itself.
    std::optional<cloud::DocumentReference> resolve() const;
    // Awaits the guard of `access` first, so an unreachable back end fails with its blocked
    // error; then the document, or none without a tenant.
    QCoro::Task<std::optional<cloud::DocumentReference>> open(Access access = Access::read) const;
    // Merges `data` and "updatedAt" (server time) into the document. A merge, so fields this
    // version does not write keep their stored values.
    static QCoro::Task<void> merge(cloud::DocumentReference document, cloud::MapValue data);
    // open, then merge; false (and nothing written) without a tenant.
    QCoro::Task<bool> save(cloud::MapValue data, Access access = Access::read) const;

private:
    DocumentSource source_;
};

// A firm's settings document read as a `Record`: "no document" is none, whether the tenant,
// the document or its fields are missing.
template <typename Record>
class FirmSettingsDocument : public FirmDocument {
public:
    using Decoder = Record (*)(const cloud::MapValue &);
    using RecordCallback = std::function<void(const std::optional<Record> &)>;
    using ErrorCallback = std::function<void(const cloud::BackEndException &)>;

    explicit FirmSettingsDocument(Locator locate, Decoder decode = &Record::fromFirestore)
        : FirmDocument(locate)
        , decode_(decode)
    {
    }
    explicit FirmSettingsDocument(DocumentSource source, Decoder decode = &Record::fromFirestore)
        : FirmDocument(std::move(source))
        , decode_(decode)
    {
    }

    // None for a missing document or one without fields; the decoder's failures propagate.
    std::optional<Record> recordOf(const cloud::DocumentSnapshot &snapshot) const
    {
        if (!snapshot.exists() || snapshot.data().empty())
            return std::nullopt;
        return decode_(snapshot.data());
    }

    // The read guard, the document and one read of it. Back-end failures propagate; with a
    // `timeout`, a read that takes longer fails with TimeoutException.
    QCoro::Task<std::optional<Record>> fetch(std::optional<std::chrono::milliseconds> timeout = std::nullopt) const
    {
        auto opening = open(Access::read);
        const std::optional<cloud::DocumentReference> document = co_await opening;
        if (!document)
            co_return std::nullopt;
        cloud::DocumentSnapshot snapshot;
        if (timeout) {
            auto reading = AppClock::instance().withTimeout(document->get(), *timeout);
            snapshot = co_await reading;
        } else {
            auto reading = document->get();
            snapshot = co_await reading;
        }
        co_return recordOf(snapshot);
    }

    // One call per snapshot of the document, as `recordOf` reads it. No registration without a
    // tenant.
    std::optional<cloud::ListenerRegistration> watch(RecordCallback onRecord, ErrorCallback onError) const
    {
        const std::optional<cloud::DocumentReference> document = resolve();
        if (!document)
            return std::nullopt;
        return document->addSnapshotListener(
            [decode = decode_, onRecord = std::move(onRecord)](const cloud::DocumentSnapshot &snapshot) {
                if (!snapshot.exists() || snapshot.data().empty())
                    onRecord(std::nullopt);
                else
                    onRecord(decode(snapshot.data()));
            },
            std::move(onError));
    }

private:
    Decoder decode_;
};

} // namespace core
