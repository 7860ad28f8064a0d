#pragma once

#include "server/korvaline_server.h"

namespace server {

// The whole of korvaline-server's main(): its arguments, its settings from the environment, the
// back end that `registerBackEnd` fills, and the event loop until a stop signal. Returns the
// process's exit status.
int serverMain(int argc, char *argv[], const KorvalineServer::Registration &registerBackEnd);

} // namespace server
