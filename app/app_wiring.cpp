#include "app/app_wiring.h"

void installAppWiring() {}
