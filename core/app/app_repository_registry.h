#pragma once

class AppConfigPersistenceService;
class OrganizationSettingsPersistenceService;

// The one place that decides, once per process, whether the repositories talk to the back end
// or keep everything in the local preferences, and that hands out one shared instance of each
// repository and of the core's persistence services. Callers never construct their own.
//
// Every getter builds the whole registry on first use, from the mode the start-up decided, and
// then returns its slot. Nothing is ever released or replaced; one set of instances serves
// every tenant in turn, because repositories read the tenant at each call.
class AppRepositoryRegistry {
public:
    static OrganizationSettingsPersistenceService &organizationSettings();
    static AppConfigPersistenceService &appConfig();

    // Tests: empties every slot so the next getter builds anew from the current mode.
    static void resetForTesting();

private:
    friend class AppBootstrap;

    // Fills every slot unless that was done already. Never waits, so no caller can see a
    // half-filled registry.
    static void ensureInitialized();
};
