/*
 * Hands the app's feature registration, uncalled, to serverMain, whose result becomes the exit
 * status.
 */
#include "app/back_end_features.h"
#include "server/server_main.h"

int main(int argc, char *argv[])
{
    return server::serverMain(argc, argv, app::BackEndFeatures::registerIn);
}
