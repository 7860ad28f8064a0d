#pragma once

namespace engine {
class Engine;
}

namespace host {

// Registers the eight plugins, each under its own name, in a fixed order.
void RegisterHostPlugins(engine::Engine *engine);

} // namespace host
