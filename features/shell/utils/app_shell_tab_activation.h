#pragma once
#include "features/features_namespace.h"


namespace features::shell {

// Opens a shell tab: the offers and orders tabs also start their live lists.
void activateShellTab(int tab);

} // namespace features::shell
