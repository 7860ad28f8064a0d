#include "app/splash/splash_constants.h"
