#pragma once
#include "features/features_namespace.h"


namespace features::auth {

// Fixed names and values of the accounts feature: preference keys, collection names, progress
// keys shown while a session is restored, and the time limits of sign-in.
namespace AuthConstants {

// The local user list (a JSON array of user maps).
inline constexpr const char *kAppUsersKey = "app_users";
// The tenant's user records, below its company document.
inline constexpr const char *kUsersCollection = "users";
// The product branch of every tenant made here.
inline constexpr const char *kProductId = "modular_tank";
// The tenant that older versions of the application kept under a fixed id.
inline constexpr const char *kLegacyCompanyId = "company";
// Where older versions kept their users: a top-level collection of that name.
inline constexpr const char *kLegacyUsersCollection = "users";
// The tenant documents.
inline constexpr const char *kCompaniesCollection = "companies";

// The display name given when an e-mail address yields none, and the built-in root user's name.
inline constexpr const char *kRootAdminName = "Root Admin";

// Restore credential bookkeeping in the local preferences.
inline constexpr const char *kHasSyncedRestoreCredentialKey = "has_synced_restore_credential";
inline constexpr const char *kHasSyncedRestoreCredentialUidKey = "has_synced_restore_credential_uid";

// Progress keys of start-up and sign-in, in the order they can appear.
inline constexpr const char *kGateCheckingSession = "auth_gate_checking_session";
inline constexpr const char *kGateVerifyingSession = "auth_gate_verifying_session";
inline constexpr const char *kGateCheckingEmailVerification = "auth_gate_checking_email_verification";
inline constexpr const char *kGateLookingUpAccount = "auth_gate_looking_up_account";
inline constexpr const char *kGateMatchingLegacyAccount = "auth_gate_matching_legacy_account";
inline constexpr const char *kGatePreparingWorkspaceData = "auth_gate_preparing_workspace_data";
inline constexpr const char *kGateActivatingWorkspace = "auth_gate_activating_workspace";
inline constexpr const char *kGateLoadingUserProfile = "auth_gate_loading_user_profile";

// Time limits, in milliseconds.
inline constexpr int kColdStartLimitMs = 20'000;
inline constexpr int kReloadLimitMs = 10'000;
inline constexpr int kNavigatorLookupAttempts = 3;

} // namespace AuthConstants

} // namespace features::auth
