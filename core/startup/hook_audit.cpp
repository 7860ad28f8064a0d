/*
 * Collects, by holder name, functions that list a holder's hooks, and runs them again for each
 * query about hooks, so the answers show what is set at that moment. Registering only stores the
 * function. The map sorts by name, so results come in name order, not in registration order.
 */
#include "core/startup/hook_audit.h"

#include <map>

namespace core {

namespace {

// Filled during static initialisation, from many translation units: a function-local map is
// built on its first use, whichever unit registers first.
std::map<QString, HookAudit::Lister> &listers()
{
    static std::map<QString, HookAudit::Lister> registered;
    return registered;
}

} // namespace

void HookAudit::Sheet::add(QString name, bool isSet, std::size_t bytes)
{
    entries_.append({holder_, std::move(name), isSet});
    listedBytes_ += bytes;
}

HookAudit::Registration::Registration(const char *holder, Lister lister)
{
    // A second registration under the same name replaces the first.
    listers()[QString::fromLatin1(holder)] = lister;
}

QList<HookAudit::Entry> HookAudit::entries()
{
    QList<Entry> all;
    for (const auto &[holder, lister] : listers()) {
        Sheet sheet(holder);
        lister(sheet);
        all += sheet.entries_;
    }
    return all;
}

QStringList HookAudit::unsetHooks()
{
    QStringList unset;
    for (const Entry &entry : entries()) {
        if (!entry.isSet)
            unset << entry.holder + QStringLiteral("::") + entry.hook;
    }
    return unset;
}

QStringList HookAudit::incompleteHolders()
{
    QStringList incomplete;
    for (const auto &[holder, lister] : listers()) {
        Sheet sheet(holder);
        lister(sheet);
        // A holder with structBytes_ of 0 is skipped. Otherwise two hooks listed at 32 bytes each
        // against a struct of 96 give 64, not 96, and the holder is named.
        if (sheet.structBytes_ != 0 && sheet.structBytes_ != sheet.listedBytes_)
            incomplete << holder;
    }
    return incomplete;
}

QStringList HookAudit::holders()
{
    QStringList names;
    for (const auto &entry : listers())
        names << entry.first;
    return names;
}

} // namespace core
