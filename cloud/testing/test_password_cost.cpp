// The back end's test library. Linking it into a test program lets the back end hash passwords
// at the test cost; nothing that ships links it.

#include "cloud/testing/test_password_cost.h"

#include <QtCore/qglobal.h>

extern "C" Q_DECL_EXPORT const char korvaline_test_password_cost_marker[] = "test password cost";

// Called by the tests' entry so that the linker keeps the library a dependency of every test
// program, even where nothing else refers to it.
extern "C" Q_DECL_EXPORT const char *korvaline_test_password_cost()
{
    return korvaline_test_password_cost_marker;
}
