#pragma once

class AppRoute;

// The route of the shell, for the splash and the sign-in flow to push (or replace themselves
// with) on the application's navigator.
AppRoute *makeAppShellRoute();
