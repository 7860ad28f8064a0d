/*
 * Picks the users who may answer a discount request, leaves out the requester, and sorts them
 * without regard to letter case.
 */
#include "features/offers/services/discount_request_manager_picker_service.h"
#include "features/features_namespace.h"

#include "features/offers/utils/discount_request_policy.h"

#include <algorithm>

namespace features::offers {

QList<auth::AppUser> DiscountRequestManagerPickerService::eligibleManagers(const auth::AppUser &requester,
                                                                           const QList<auth::AppUser> &users)
{
    QList<auth::AppUser> managers;
    for (const auth::AppUser &user : users) {
        if (user.id() != requester.id() && DiscountRequestPolicy::canAnswerDiscountRequests(user))
            managers.append(user);
    }
    // Names that differ only in case count as equal and fall through to the e-mail: "ali" with a@x
    // goes before "Ali" with b@x. If both match, the stable sort keeps their order in `users`.
    std::stable_sort(managers.begin(), managers.end(), [](const auth::AppUser &a, const auth::AppUser &b) {
        const int byName = QString::compare(a.name(), b.name(), Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return QString::compare(a.email(), b.email(), Qt::CaseInsensitive) < 0;
    });
    return managers;
}

} // namespace features::offers
