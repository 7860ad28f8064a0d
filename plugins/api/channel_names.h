#pragma once

// The channels through which the application module reaches the host's plugins.
namespace plugins::channels {
inline constexpr const char *kCloudFirestore = "korvaline/cloud_firestore";
inline constexpr const char *kCloudFunctions = "korvaline/cloud_functions";
inline constexpr const char *kConnectivity = "korvaline/connectivity";
inline constexpr const char *kFilePicker = "korvaline/file_picker";
inline constexpr const char *kFirebaseAuth = "korvaline/firebase_auth";
inline constexpr const char *kFirebaseCore = "korvaline/firebase_core";
inline constexpr const char *kSecureStorage = "korvaline/secure_storage";
inline constexpr const char *kShare = "korvaline/share";
inline constexpr const char *kUrlLauncher = "korvaline/url_launcher";

// Called by the module, served by no plugin of this desktop host: a call ends in
// engine::MissingPluginException, which the application's error handler keeps quiet.
inline constexpr const char *kPushMessaging = "korvaline/push_messaging";
inline constexpr const char *kImagePicker = "korvaline/image_picker";
inline constexpr const char *kRestoreCredentials = "com.brenvoxdev.korvaline/restore_credentials";
inline constexpr const char *kAuthKeychain = "com.brenvoxdev.korvaline/auth_keychain";
} // namespace plugins::channels
