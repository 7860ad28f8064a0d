#pragma once

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/functions/callable_request.h"
#include "cloud/functions/functions_constants.h"
#include "core/firebase/firestore_path_resolver.h"
#include "core/models/global_user.h"
#include "core/models/organization_settings_firestore.h"

#include <QCoroTask>

#include <optional>

namespace features::offers {

// The caller's account record, read as the caller (the rules let only its owner read it). A
// caller without an active account of a firm is refused before any offer function does its work.
inline QCoro::Task<core::GlobalUser> activeCallerAccount(cloud::CallableRequest request)
{
    const cloud::DocumentSnapshot record =
        co_await request.callerStore.doc(QStringLiteral("global_users/") + request.caller.uid).get();
    std::optional<core::GlobalUser> user;
    try {
        if (record.exists())
            user = core::GlobalUser::fromFirestore(record.id(), record.data());
    } catch (const std::exception &) {
        user.reset();
    }
    if (!user || user->companyId().isEmpty() || !user->isActive()) {
        throw cloud::BackEndException(QString::fromLatin1(cloud::functions::kPlugin),
                                       QString::fromLatin1(cloud::codes::kPermissionDenied),
                                       QStringLiteral("The caller belongs to no firm."));
    }
    co_return *user;
}

// The firm's prices, rates, tiers, VAT and production stages as its organisation settings
// document holds them: what the back end prices, checks and records with, never a computer's
// figures. A firm that never saved them works with the defaults, as its computers do.
inline QCoro::Task<core::OrganizationSettings> firmSettings(core::FirestorePathResolver tenant)
{
    const cloud::DocumentSnapshot doc = co_await tenant.organizationSettingsDocument().get();
    co_return core::OrganizationSettingsFirestore::fromFirestore(doc.exists() ? doc.data() : cloud::MapValue());
}

} // namespace features::offers
