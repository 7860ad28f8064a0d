#pragma once

class AppRoute;

// The home route of every launch.
AppRoute *makeSplashRoute();
