#include "app/back_end_features.h"
#include "server/server_main.h"
#include "tests/support/scratch_area.h"

// korvaline-server with the store tests' scratch collection beside the application's own.
int main(int argc, char *argv[])
{
    return server::serverMain(argc, argv, [](cloud::BackEndRegistry &registry) {
        app::BackEndFeatures::registerIn(registry);
        testsupport::registerScratchArea(registry);
    });
}
