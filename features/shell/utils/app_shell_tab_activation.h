#pragma once

// Opens a shell tab: the offers and orders tabs also start their live lists.
void activateShellTab(int tab);
