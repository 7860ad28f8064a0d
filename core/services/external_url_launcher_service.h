#pragma once

#include <QString>

namespace core {

// Opens web pages and store listings with the system's default application. Every failure is
// an answer of false, never an exception: callers show their own messages.
class ExternalUrlLauncherService {
public:
    enum class LaunchMode { externalApplication, externalNonBrowserApplication };

    static bool open(const QString &address,
                     LaunchMode mode = LaunchMode::externalApplication);
    static bool openAppStoreListing();
    static bool openSupport();
    static bool openPrivacyPolicy();
    static bool openTermsOfUse();

    // The store's app deep link and its web listing page, for the deployment's app id.
    static QString storeDeepLink();
    static QString storeWebListing();
};

} // namespace core
