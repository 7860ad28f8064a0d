/*
 * One process-wide table maps each name to an implementation without its static type, plus the
 * interface it was served under. Comparing that type in lookupErased is what makes the static cast
 * in lookup() valid.
 */
#include "engine/channel_registry.h"

namespace engine {

ChannelRegistry &ChannelRegistry::instance()
{
    static ChannelRegistry registry;
    return registry;
}

void ChannelRegistry::serveErased(const QString &name, std::type_index type,
                                  std::shared_ptr<void> impl)
{
    // Serving a name again replaces its earlier entry.
    entries_.insert(name, Entry{type, std::move(impl)});
}

std::shared_ptr<void> ChannelRegistry::lookupErased(const QString &name, std::type_index type) const
{
    const auto it = entries_.constFind(name);
    // A channel served under another interface is as unusable as an unserved one.
    if (it == entries_.constEnd() || it->type != type || !it->implementation)
        throw MissingPluginException(name);
    return it->implementation;
}

bool ChannelRegistry::isServed(const QString &name) const
{
    // Looks at the name only; a lookup with another interface still throws.
    return entries_.contains(name);
}

void ChannelRegistry::withdraw(const QString &name)
{
    entries_.remove(name);
}

void ChannelRegistry::clear()
{
    entries_.clear();
}

} // namespace engine
