#pragma once

#include "engine/engine_export.h"
#include "engine/missing_plugin_exception.h"

#include <QHash>
#include <QString>

#include <memory>
#include <typeindex>

namespace engine {

// Named channels: a name bound to a typed C++ interface that a host plugin serves. The module
// looks a channel up by name and interface; nothing is encoded as strings or variants.
class KORVALINE_ENGINE_EXPORT ChannelRegistry {
public:
    // The registry of the running engine; the module and the plugins share it.
    static ChannelRegistry &instance();

    template <class Interface>
    void serve(const QString &name, std::shared_ptr<Interface> implementation)
    {
        serveErased(name, std::type_index(typeid(Interface)), std::move(implementation));
    }

    // Throws MissingPluginException when no plugin serves `name` with this interface.
    template <class Interface>
    std::shared_ptr<Interface> lookup(const QString &name) const
    {
        return std::static_pointer_cast<Interface>(
            lookupErased(name, std::type_index(typeid(Interface))));
    }

    bool isServed(const QString &name) const;
    void withdraw(const QString &name);
    void clear();

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> implementation;
    };

    void serveErased(const QString &name, std::type_index type, std::shared_ptr<void> impl);
    std::shared_ptr<void> lookupErased(const QString &name, std::type_index type) const;

    QHash<QString, Entry> entries_;
};

} // namespace engine
