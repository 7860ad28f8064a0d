#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace core {

// The hooks a feature declares for the application to set (a screen of another feature, a
// follow-up the feature cannot reach itself). Each holder lists its hooks here, from a
// registration beside the code that reads them, so every holder linked into a program is
// audited; the application's wiring test fails on any hook the wiring leaves unset. A hook left
// unset would otherwise be a silent no-op: an action that is never offered, a follow-up that
// never runs.
class HookAudit {
public:
    struct Entry {
        QString holder;
        QString hook;
        bool isSet = false;
    };

    // What one holder reports: each hook and whether it is set now. A holder that is a struct of
    // hooks says so (`coversStruct`), and the audit checks that the hooks it listed make up the
    // whole struct, so a hook added to the struct and forgotten here is found too.
    class Sheet {
    public:
        template <typename Hook>
        void hook(const char *name, const Hook &value)
        {
            add(QString::fromLatin1(name), static_cast<bool>(value), sizeof(Hook));
        }
        // A hook kept in an `std::optional` (the holder may be installed without it) is set when
        // it is there and holds a callable.
        template <typename Hook>
        void hook(const char *name, const std::optional<Hook> &value)
        {
            add(QString::fromLatin1(name), value.has_value() && static_cast<bool>(*value), sizeof(std::optional<Hook>));
        }
        template <typename Struct>
        void coversStruct()
        {
            structBytes_ = sizeof(Struct);
        }

    private:
        friend class HookAudit;
        explicit Sheet(QString holder)
            : holder_(std::move(holder))
        {
        }
        void add(QString name, bool isSet, std::size_t bytes);

        QString holder_;
        QList<Entry> entries_;
        std::size_t listedBytes_ = 0;
        std::size_t structBytes_ = 0;
    };

    using Lister = void (*)(Sheet &sheet);

    // Declared at namespace scope in the holder's source file, with a name of its own there (the
    // sources are compiled in unity batches).
    class Registration {
    public:
        Registration(const char *holder, Lister lister);
    };

    // Every registered holder's hooks as they are now, holder by holder in name order.
    static QList<Entry> entries();
    // "Holder::hook" of each hook that is not set.
    static QStringList unsetHooks();
    // The holders that are a struct of hooks whose listed hooks do not make up the whole struct.
    static QStringList incompleteHolders();
    static QStringList holders();
};

} // namespace core
