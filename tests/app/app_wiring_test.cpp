#include "app/app_wiring.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/auth_post_gate_controller.h"

#include <gtest/gtest.h>

namespace {

class AppWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AuthController::resetForTesting();
        AuthPostGateController::resetForTesting();
        installAppWiring();
    }

    void TearDown() override
    {
        AuthController::resetForTesting();
        AuthPostGateController::resetForTesting();
    }
};

// What a sign-in or a cold start schedules through the controller's hooks lands in the
// post-sign-in work, and the session clear drops it again.
TEST_F(AppWiringTest, SignInHooksScheduleAndResetThePostSignInWork)
{
    const AuthSessionHooks &hooks = AuthController::instance().hooks();
    ASSERT_TRUE(hooks.scheduleFreshSignIn);
    ASSERT_TRUE(hooks.scheduleColdStartRestore);
    ASSERT_TRUE(hooks.resetPostGateWork);
    auto &postGate = AuthPostGateController::instance();

    hooks.scheduleFreshSignIn(QStringLiteral("u1"));
    ASSERT_TRUE(postGate.pendingWork());
    EXPECT_EQ(postGate.pendingWork()->uid, QStringLiteral("u1"));
    EXPECT_EQ(postGate.pendingWork()->sessionMode, AuthSessionBootstrapMode::claim);

    hooks.scheduleColdStartRestore(QStringLiteral("u2"));
    ASSERT_TRUE(postGate.pendingWork());
    EXPECT_EQ(postGate.pendingWork()->uid, QStringLiteral("u2"));
    EXPECT_EQ(postGate.pendingWork()->sessionMode, AuthSessionBootstrapMode::validate);

    const int generation = postGate.generation();
    hooks.resetPostGateWork();
    EXPECT_FALSE(postGate.pendingWork());
    EXPECT_EQ(postGate.generation(), generation + 1);
}

} // namespace
