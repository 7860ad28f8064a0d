/*
 * Gives shell tests a controlled starting point by setting three process-wide states: the shell
 * controller, the connection mode and the current user. A test picks a mode and signs somebody in;
 * teardown puts all three back so nothing carries over to the next test.
 */
#pragma once

#include "core/firebase/firebase_bootstrap.h"
#include "features/auth/domain/app_user.h"
#include "features/auth/utils/current_user.h"
#include "ui/shell/app_shell_controller.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace features;
using namespace features::auth;

// Puts the process in the connected or the local-only mode, and gives the shell its user.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override { AppShellController::resetForTesting(); }
    void TearDown() override
    {
        auth::CurrentUser::setForTesting(std::nullopt);
        FirebaseBootstrap::resetForTesting();
        AppShellController::resetForTesting();
    }

    static void connected()
    {
        FirebaseBootstrap::resetForTesting();
        FirebaseBootstrap::setPlatformForTesting(FirebaseBootstrap::Platform{
            [] { return true; }, []() -> QCoro::Task<void> { co_return; }});
        QCoro::waitFor(FirebaseBootstrap::initialize());
    }
    static void localOnly() { FirebaseBootstrap::resetForTesting(); }
    static void signIn(std::optional<AppUser> user) { auth::CurrentUser::setForTesting(user); }

    static AppUser user() { return AppUser(QStringLiteral("u1"), QStringLiteral("Ada"), QStringLiteral("ada@example.org")); }
};
