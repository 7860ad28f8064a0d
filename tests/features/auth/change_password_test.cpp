/*
 * Tests the password change on two levels. The first two tests pass plain strings to the
 * controller's static rules and need no back end. The ChangePasswordTest cases run a whole submit
 * while the account is also in use elsewhere: device B holds the seat and a second app instance
 * has its own sign-in. SetUp builds that state in a fixed order, change() submits as device A, and
 * each test then compares the sign-ins, the seat, the stored record and the controller's user with
 * what a successful or refused change must leave.
 */
#include "cloud/backend/firebase_options.h"
#include "features/auth/controllers/change_password_controller.h"
#include "tests/features/auth/session_fixture.h"

namespace accounts {
namespace {

using Controller = ChangePasswordController;

TEST(ChangePasswordControllerTest, TheFormMaySendOnlyAConfirmedNewPasswordOfSixCharactersThatDiffersFromTheCurrent)
{
    // Each refused row breaks a rule that the first row keeps. "old-pass" three times is long
    // enough and confirmed, so only its equality with the current password can refuse it.
    const struct {
        const char *confirmation;
        const char *current;
        const char *next;
        bool canSubmit;
    } cases[] = {
        {"abcdef", "old-pass", "abcdef", true},
        {"abcde", "old-pass", "abcde", false},     // five characters
        {"abcdef", "", "abcdef", false},           // no current password
        {"abcdeg", "old-pass", "abcdef", false},   // not confirmed
        {"abcdef ", "old-pass", "abcdef", false},  // confirmation is compared exactly
        {"old-pass", "old-pass", "old-pass", false}, // the same as the current one
        {"", "old-pass", "", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Controller::canSubmit(QString::fromLatin1(c.confirmation), QString::fromLatin1(c.current), QString::fromLatin1(c.next)),
                  c.canSubmit)
            << c.confirmation << " / " << c.current << " / " << c.next;
    }
    // Six letters outside the basic plane are six characters, not twelve UTF-16 units.
    const QString six = QString::fromUtf8("𝒜𝒜𝒜𝒜𝒜𝒜");
    // The string holds 12 UTF-16 units for its six letters.
    EXPECT_TRUE(Controller::canSubmit(six, QStringLiteral("old-pass"), six));
    // left(10) counts UTF-16 units, two for each letter, so it keeps five whole letters. A rule
    // based on size() would see 10 and let them pass.
    EXPECT_FALSE(Controller::canSubmit(six.left(10), QStringLiteral("old-pass"), six.left(10)));
}

TEST(ChangePasswordControllerTest, EachFieldNamesWhatIsWrongWithIt)
{
    // Serves both as a field that has no value yet and as the result "no error".
    const std::optional<QString> none;
    const std::optional<QString> required = QStringLiteral("required_field");
    EXPECT_EQ(Controller::validateCurrentPassword(none), required);
    EXPECT_EQ(Controller::validateCurrentPassword(QString()), required);
    // A single space is accepted: the current password is neither trimmed nor held to the
    // six-character minimum, as only the back end can tell whether it is right.
    EXPECT_EQ(Controller::validateCurrentPassword(QStringLiteral(" ")), none);

    EXPECT_EQ(Controller::validateNewPassword(none), required);
    EXPECT_EQ(Controller::validateNewPassword(QString()), required);
    EXPECT_EQ(Controller::validateNewPassword(QStringLiteral("abcde")), QStringLiteral("password_min_length"));
    EXPECT_EQ(Controller::validateNewPassword(QStringLiteral("abcdef")), none);

    EXPECT_EQ(Controller::validateConfirmPassword(QStringLiteral("abcdef"), none), required);
    EXPECT_EQ(Controller::validateConfirmPassword(QStringLiteral("abcdef"), QString()), required);
    // The two differ only in the case of the last letter, so the comparison must be
    // case-sensitive.
    EXPECT_EQ(Controller::validateConfirmPassword(QStringLiteral("abcdef"), QStringLiteral("abcdeF")), QStringLiteral("password_mismatch"));
    // With the new password absent but the confirmation filled in, the answer is a mismatch.
    // "required_field" here is about an empty confirmation only.
    EXPECT_EQ(Controller::validateConfirmPassword(none, QStringLiteral("abcdef")), QStringLiteral("password_mismatch"));
    EXPECT_EQ(Controller::validateConfirmPassword(QStringLiteral("abcdef"), QStringLiteral("abcdef")), none);
}

// The founder signed in through the authentication controller on this device (A), with the
// must-change flag set; another device (B) holding the seat; and another sign-in of the same
// account on a third app.
class ChangePasswordTest : public SessionFixture {
protected:
    // Must differ from kPassword, because the success test expects the old password to be refused
    // and this one to sign in.
    static constexpr const char *kNewPassword = "n3w-secret";

    void SetUp() override
    {
        SessionFixture::SetUp();
        // The flag is stored before the sign-in, so the user that the controller loads already
        // carries it. The merge leaves the other fields of the record as they are.
        succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(company, uid)).set({{"mustChangePassword", true}}, cloud::SetOptions::merge()));
        succeed(controller().signIn(QStringLiteral("founder@firm.test"), QString::fromLatin1(kPassword)));
        ASSERT_TRUE(controller().currentUser().has_value());
        ASSERT_TRUE(controller().currentUser()->mustChangePassword());
        // The fixture keeps the devices and a and b only point at them, so b's address must stay
        // valid while the next device is made.
        b = &makeDevice(QStringLiteral("Laptop B"), QByteArray("203.0.113.7"));
        a = &makeDevice(QStringLiteral("Desk A"), QByteArray("198.51.100.10"));
        // B takes the seat here, so a successful change from A has a holder to displace.
        succeed((*b)->claimAndBind(uid));
        // An app under its own name keeps its own signed-in user, so this sign-in does not replace
        // the controller's.
        other = valueOf(core->initializeApp(cloud::FirebaseOptions::fromDeploymentSettings(), QStringLiteral("otherDevice")));
        valueOf(other->auth()->signInWithEmailAndPassword(QStringLiteral("founder@firm.test"), QString::fromLatin1(kPassword)));
    }

    void TearDown() override
    {
        // TearDown also runs when an assertion stopped SetUp early, in which case other is still
        // null. After a successful change its user may be gone already.
        if (other && other->auth()->currentUser())
            QCoro::waitFor(other->auth()->signOut());
        other.reset();
        SessionFixture::TearDown();
    }

    // Returns an empty string on success and the failure code otherwise. Each call uses a fresh
    // controller joined to the signed-in account and device A's session.
    QString change(const char *current)
    {
        Controller change(controller(), *a->controller);
        return failureText(change.submit(QString::fromLatin1(current), QString::fromLatin1(kNewPassword)));
    }
    bool storedMustChange()
    {
        // Reads the record through the fixture's store, so the answer does not depend on the user
        // the controller holds in memory.
        return valueOf(store->doc(QStringLiteral("companies/%1/users/%2").arg(company, uid)).get()).get(QStringLiteral("mustChangePassword")).toBool();
    }
    QString otherSignInWith(const char *password)
    {
        // Signs out any current user first, so that the result depends on the password alone.
        if (other->auth()->currentUser())
            QCoro::waitFor(other->auth()->signOut());
        return failureText(other->auth()->signInWithEmailAndPassword(QStringLiteral("founder@firm.test"), QString::fromLatin1(password)));
    }

    Device *a = nullptr;
    Device *b = nullptr;
    std::shared_ptr<cloud::BackEndSession> other;
};

TEST_F(ChangePasswordTest, AChangeEndsTheOtherSignInsAndTakesTheSeatFromTheOtherDevice)
{
    EXPECT_EQ(change(kPassword), QString());
    EXPECT_FALSE(controller().isLoading());

    // The other sign-in is over: its token no longer works and its reads are refused.
    EXPECT_EQ(failureText(other->auth()->reload()), QStringLiteral("user-token-expired"));
    // The refused reload also removed the user from this session, so the read that follows has no
    // sign-in behind it.
    EXPECT_FALSE(other->auth()->currentUser().has_value());
    EXPECT_EQ(failureText(other->documents().doc(QStringLiteral("companies/%1/users/%2").arg(company, uid)).get()),
              QStringLiteral("permission-denied"));

    // The device that holds the seat lost it to this one and signed itself out.
    ASSERT_TRUE(testsupport::waitUntil([&] { return b->remoteSignOuts == 1 && !(*b)->isRemoteRevocationInProgress(); }));
    // A never claimed the seat in SetUp, so only the password change can have given it to A.
    EXPECT_EQ(seat()->deviceId, a->id());

    // This device stays signed in, the flag is cleared, and only the new password signs in.
    succeed(auth()->reload());
    EXPECT_EQ(auth()->currentUser()->uid, uid);
    // The stored flag and the controller's copy are checked apart, since one could be cleared
    // without the other.
    EXPECT_FALSE(storedMustChange());
    EXPECT_FALSE(controller().currentUser()->mustChangePassword());
    EXPECT_EQ(otherSignInWith(kPassword), QStringLiteral("invalid-credential"));
    EXPECT_EQ(otherSignInWith(kNewPassword), QString());
}

TEST_F(ChangePasswordTest, AWrongCurrentPasswordChangesNothing)
{
    // The whole seat is kept for comparison, so a renewed or rewritten session would show up even
    // with the same device id.
    const std::optional<ActiveSession> held = seat();
    EXPECT_EQ(change("not-the-password"), QStringLiteral("invalid-credential"));
    EXPECT_FALSE(controller().isLoading());
    // The same call fails with "user-token-expired" after a successful change; here the other
    // token must still work.
    succeed(other->auth()->reload());
    EXPECT_EQ(seat(), held);
    EXPECT_EQ(b->remoteSignOuts, 0);
    EXPECT_TRUE(storedMustChange());
    EXPECT_TRUE(controller().currentUser()->mustChangePassword());
    // Comes last because the helper signs the other app out, while the reload above needs it
    // signed in.
    EXPECT_EQ(otherSignInWith(kPassword), QString());
}

} // namespace
} // namespace accounts
