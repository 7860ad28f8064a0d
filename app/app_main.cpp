#include "app/placeholder_screen.h"
#include "engine/engine.h"

#include <QtGlobal>

// The module's default entry point, called by the engine on its event loop once the host has
// registered its plugins.
extern "C" Q_DECL_EXPORT void korvaline_app_main(engine::Engine *engine)
{
    engine->runApp(new PlaceholderScreen);
}
