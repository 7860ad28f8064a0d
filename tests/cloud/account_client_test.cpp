#include "tests/cloud/auth_test_support.h"

#include "cloud/accounts/custom_token.h"

#include <QSignalSpy>

using authtest::failure;
using authtest::succeed;
using authtest::value;

namespace {

// In milliseconds, the unit of nowMs: the 6 * kMinute used below is 360000.
constexpr qint64 kMinute = 60 * 1000;

// Gives each test its own signed-in account. That sign-up and its time are part of the starting
// state: the sign-up is charged to the throttle SignUpIsThrottled measures, and the tests of
// recent sign-in count from it.
class FirebaseAuthTest : public authtest::AuthFixture {
protected:
    void SetUp() override
    {
        auth = makeAuth();
        value(auth->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                   QStringLiteral("secret1")));
    }

    std::unique_ptr<cloud::AccountClient> auth;
};

TEST_F(FirebaseAuthTest, SignUpSignsInWithTheNormalisedAddress)
{
    auto other = makeAuth();
    // Connected before the sign-up, so the count of 1 below covers the whole call: signing up also
    // signs in, and announces it once.
    QSignalSpy stateChanges(other.get(), &cloud::AccountClient::authStateChanged);
    const auto user = value(other->createUserWithEmailAndPassword(
        QStringLiteral("  Grace.Hopper@Example.COM "), QStringLiteral("  pw  ")));
    EXPECT_EQ(user.email, QStringLiteral("grace.hopper@example.com"));
    EXPECT_FALSE(user.emailVerified);
    ASSERT_TRUE(other->currentUser());
    EXPECT_EQ(other->currentUser()->uid, user.uid);
    EXPECT_EQ(stateChanges.count(), 1);

    // currentUser() is the client's own copy of the account, while currentCaller() is the identity
    // the document store sees. The two can differ, as later tests show, so both are checked.
    const auto caller = other->currentCaller();
    ASSERT_TRUE(caller);
    EXPECT_EQ(caller->uid, user.uid);

    // The password is kept exactly as typed, blanks included.
    succeed(other->signOut());
    // If sign-up had trimmed the password, "pw" would work here.
    EXPECT_EQ(failure(other->signInWithEmailAndPassword(QStringLiteral("grace.hopper@example.com"),
                                                        QStringLiteral("pw"))),
              QStringLiteral("invalid-credential"));
    // Sign-in normalises the address as sign-up does, so capitals typed later still find the
    // account.
    value(other->signInWithEmailAndPassword(QStringLiteral("GRACE.hopper@example.com"),
                                            QStringLiteral("  pw  ")));
}

TEST_F(FirebaseAuthTest, SignUpRefusesBadInput)
{
    struct Case {
        const char *email;
        const char *password;
        const char *code;
    };
    // The first address is ada's once trimmed and lowered, so it counts as taken. A blank or a
    // line break inside an address is refused, not removed, which keeps a second mail header from
    // travelling in it. "12345" is one character short of the minimum of six.
    const Case cases[] = {
        {" ADA@example.com ", "another1", "email-already-in-use"},
        {"not-an-address", "secret1", "invalid-email"},
        {"", "secret1", "invalid-email"},
        {"a b@example.com", "secret1", "invalid-email"},
        {"x@example.com\r\nBcc: y@example.com", "secret1", "invalid-email"},
        {"new@example.com", "12345", "weak-password"},
        {"new@example.com", "", "weak-password"},
    };
    auto other = makeAuth();
    // All cases share one client, so the check after the loop shows that no refusal left anyone
    // signed in. The streamed text names the case that failed.
    for (const Case &c : cases) {
        EXPECT_EQ(failure(other->createUserWithEmailAndPassword(QString::fromUtf8(c.email),
                                                                QString::fromUtf8(c.password))),
                  QString::fromLatin1(c.code))
            << c.email << " / " << c.password;
    }
    EXPECT_FALSE(other->currentUser());
    // Six characters is enough, counted as characters even outside the basic plane.
    EXPECT_EQ(failure(other->createUserWithEmailAndPassword(
                  QStringLiteral("emoji@example.com"), QStringLiteral("\U0001F600\U0001F600\U0001F600"))),
              QStringLiteral("weak-password"));
    // Exactly at the limit. The three emoji before it take six UTF-16 units in a QString, so a
    // check on QString::size() would have let them through.
    value(other->createUserWithEmailAndPassword(QStringLiteral("new@example.com"),
                                                QStringLiteral("123456")));
}

TEST_F(FirebaseAuthTest, WrongPasswordAndUnknownAccountLookTheSame)
{
    auto other = makeAuth();
    EXPECT_EQ(failure(other->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                        QStringLiteral("wrong!!"))),
              QStringLiteral("invalid-credential"));
    // "secret1" is a real password, only not for this address. A code of its own for unknown
    // addresses would tell the caller who has an account.
    EXPECT_EQ(failure(other->signInWithEmailAndPassword(QStringLiteral("nobody@example.com"),
                                                        QStringLiteral("secret1"))),
              QStringLiteral("invalid-credential"));
    EXPECT_FALSE(other->currentUser());
}

TEST_F(FirebaseAuthTest, RepeatedFailuresLockTheAddressForAWhile)
{
    auto other = makeAuth();
    for (int i = 0; i < cloud::AccountClient::kMaxFailedSignIns; ++i) {
        // Even the last of these guesses is answered as a plain wrong password; the lock shows
        // from the next attempt on.
        EXPECT_EQ(failure(other->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                            QStringLiteral("guess%1").arg(i))),
                  QStringLiteral("invalid-credential"));
    }
    // Locked: even the right password is refused, and the lock is in the database, so another
    // client sees it too.
    EXPECT_EQ(failure(other->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                        QStringLiteral("secret1"))),
              QStringLiteral("too-many-requests"));
    EXPECT_EQ(failure(makeAuth()->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                             QStringLiteral("secret1"))),
              QStringLiteral("too-many-requests"));

    // Unknown addresses lock the same way, so the lock says nothing about who has an account.
    for (int i = 0; i <= cloud::AccountClient::kMaxFailedSignIns; ++i)
        failure(other->signInWithEmailAndPassword(QStringLiteral("ghost@example.com"),
                                                  QStringLiteral("guess%1").arg(i)));
    // The loop above makes kMaxFailedSignIns + 1 attempts and ignores their codes, since only the
    // count they leave behind matters here.
    EXPECT_EQ(failure(other->signInWithEmailAndPassword(QStringLiteral("ghost@example.com"),
                                                        QStringLiteral("x123456"))),
              QStringLiteral("too-many-requests"));

    // One millisecond past the lock, the right password works again with no other step to release
    // it.
    nowMs += cloud::AccountClient::kLockoutMs + 1;
    value(other->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                            QStringLiteral("secret1")));
}

TEST_F(FirebaseAuthTest, DisabledAccountIsStoppedEverywhere)
{
    // Read now, because the failed reload below clears currentUser() and the uid is needed again
    // to enable the account.
    const QString uid = auth->currentUser()->uid;
    operatorSide().setUserDisabled(uid, true);
    // The document store's view changes at once, before the client notices.
    EXPECT_FALSE(auth->currentCaller());
    // The reload is where the client learns of it: the call fails and also drops the signed-in
    // user.
    EXPECT_EQ(failure(auth->reload()), QStringLiteral("user-disabled"));
    EXPECT_FALSE(auth->currentUser());
    // Only the right password earns this code, so the state of the account is told to nobody but
    // its owner.
    EXPECT_EQ(failure(auth->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                       QStringLiteral("secret1"))),
              QStringLiteral("user-disabled"));
    // A wrong password still says only that the credential is wrong.
    EXPECT_EQ(failure(auth->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                       QStringLiteral("wrong!!"))),
              QStringLiteral("invalid-credential"));
    // Disabling is reversible and leaves the password as it was.
    operatorSide().setUserDisabled(uid, false);
    value(auth->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                           QStringLiteral("secret1")));
}

TEST_F(FirebaseAuthTest, OperationsWithoutAUserFail)
{
    succeed(auth->signOut());
    EXPECT_EQ(failure(auth->reload()), QStringLiteral("no-current-user"));
    EXPECT_EQ(failure(auth->getIdToken()), QStringLiteral("no-current-user"));
    EXPECT_EQ(failure(auth->updatePassword(QStringLiteral("newpass1"))),
              QStringLiteral("no-current-user"));
    EXPECT_EQ(failure(auth->sendEmailVerification()), QStringLiteral("no-current-user"));
    EXPECT_EQ(failure(auth->deleteCurrentUser()), QStringLiteral("no-current-user"));
    // The credentials are right, yet reauthentication only confirms a user who is already signed
    // in and does not serve as a sign-in.
    EXPECT_EQ(failure(auth->reauthenticateWithPassword(QStringLiteral("ada@example.com"),
                                                       QStringLiteral("secret1"))),
              QStringLiteral("no-current-user"));
    EXPECT_FALSE(auth->currentCaller());
}

TEST_F(FirebaseAuthTest, VerificationLinkWorksOnceAndExpires)
{
    succeed(auth->sendEmailVerification());
    const QStringList codes = outboxCodes(cloud::AccountMailer::kVerifyEmail);
    // An assertion rather than an expectation, because first() on an empty list is undefined.
    ASSERT_EQ(codes.size(), 1);

    // Applied by another process (the command-line tool), seen by the store at once and by the
    // client after a reload.
    succeed(makeAuth()->applyActionCode(codes.first()));
    // The two views part here: the caller is already verified while the client's copy of the user
    // waits for reload().
    EXPECT_TRUE(auth->currentCaller()->emailVerified);
    EXPECT_FALSE(auth->currentUser()->emailVerified);
    succeed(auth->reload());
    EXPECT_TRUE(auth->currentUser()->emailVerified);
    // A code used through one client is used up for all of them.
    EXPECT_EQ(failure(auth->applyActionCode(codes.first())), QStringLiteral("invalid-action-code"));

    succeed(auth->sendEmailVerification());
    // The outbox still holds the first code, so last() picks the one just sent.
    const QString late = outboxCodes(cloud::AccountMailer::kVerifyEmail).last();
    // A lifetime ends at its exact length: at kVerifyEmailLifetimeMs the code has already expired.
    nowMs += cloud::AccountClient::kVerifyEmailLifetimeMs;
    EXPECT_EQ(failure(auth->applyActionCode(late)), QStringLiteral("expired-action-code"));
    EXPECT_EQ(failure(auth->applyActionCode(QStringLiteral("made-up"))),
              QStringLiteral("invalid-action-code"));
}

TEST_F(FirebaseAuthTest, PasswordResetLinkWorksOnceAndEndsEverySession)
{
    // Unknown and malformed addresses: the first answers exactly like a known one.
    succeed(auth->sendPasswordResetEmail(QStringLiteral("nobody@example.com")));
    // The call succeeded but no mail went out, so only the outbox shows that the address is
    // unknown.
    EXPECT_TRUE(outboxCodes(cloud::AccountMailer::kResetPassword).isEmpty());
    EXPECT_EQ(failure(auth->sendPasswordResetEmail(QStringLiteral("nobody"))),
              QStringLiteral("invalid-email"));

    succeed(auth->sendPasswordResetEmail(QStringLiteral(" Ada@Example.com")));
    const QStringList codes = outboxCodes(cloud::AccountMailer::kResetPassword);
    ASSERT_EQ(codes.size(), 1);
    const QString code = codes.first();

    // A verification code is no reset code, and a weak password does not use the code up.
    EXPECT_EQ(failure(auth->applyActionCode(code)), QStringLiteral("invalid-action-code"));
    EXPECT_EQ(failure(auth->confirmPasswordReset(code, QStringLiteral("short"))),
              QStringLiteral("weak-password"));
    // Checking a code returns the address it belongs to and does not use it up, as the reset that
    // follows proves.
    EXPECT_EQ(value(auth->verifyPasswordResetCode(code)), QStringLiteral("ada@example.com"));

    // Done through another client, so `auth` is not told of the change and the checks below show
    // how it finds out.
    succeed(makeAuth()->confirmPasswordReset(code, QStringLiteral("brand-new")));
    EXPECT_EQ(failure(makeAuth()->confirmPasswordReset(code, QStringLiteral("again-new"))),
              QStringLiteral("invalid-action-code"));
    // Whoever was signed in with the old password is out.
    EXPECT_FALSE(auth->currentCaller());
    // The store refuses the old session at once; the client gets its reason on the next reload.
    EXPECT_EQ(failure(auth->reload()), QStringLiteral("user-token-expired"));

    EXPECT_EQ(failure(auth->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                       QStringLiteral("secret1"))),
              QStringLiteral("invalid-credential"));
    const auto user = value(auth->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                             QStringLiteral("brand-new")));
    // The account was never verified by a verification mail. Using a code that was sent to the
    // address proves ownership just as well.
    EXPECT_TRUE(user.emailVerified);

    succeed(auth->sendPasswordResetEmail(QStringLiteral("ada@example.com")));
    const QString late = outboxCodes(cloud::AccountMailer::kResetPassword).last();
    // As with verification codes, the exact lifetime is already too late.
    nowMs += cloud::AccountClient::kPasswordResetLifetimeMs;
    EXPECT_EQ(failure(auth->confirmPasswordReset(late, QStringLiteral("too-late-1"))),
              QStringLiteral("expired-action-code"));
}

TEST_F(FirebaseAuthTest, AccountMailsAreThrottledAndOneResetLinkLives)
{
    // Never signs in: asking for a reset needs no account, so the limits cannot rest on a user.
    auto stranger = makeAuth();
    for (int i = 0; i < cloud::AccountClient::kMailsPerAddress; ++i)
        succeed(stranger->sendPasswordResetEmail(QStringLiteral("ada@example.com")));
    // Only the newest link works.
    const QStringList codes = outboxCodes(cloud::AccountMailer::kResetPassword);
    // Each request sent its own mail. The next two checks need at least two codes, or the first
    // would also be the newest.
    ASSERT_EQ(codes.size(), cloud::AccountClient::kMailsPerAddress);
    EXPECT_EQ(failure(stranger->verifyPasswordResetCode(codes.first())), QStringLiteral("invalid-action-code"));
    EXPECT_EQ(value(stranger->verifyPasswordResetCode(codes.last())), QStringLiteral("ada@example.com"));

    // The address is throttled, and an address without an account answers the same.
    EXPECT_EQ(failure(stranger->sendPasswordResetEmail(QStringLiteral("ada@example.com"))), QStringLiteral("too-many-requests"));
    // `auth` has sent nothing itself. The budget belongs to the address and is shared between
    // reset and verification mails, whichever client asks.
    EXPECT_EQ(failure(auth->sendEmailVerification()), QStringLiteral("too-many-requests"));
    for (int i = 0; i < cloud::AccountClient::kMailsPerAddress; ++i)
        succeed(stranger->sendPasswordResetEmail(QStringLiteral("ghost@example.com")));
    // Refused after the same number of requests as ada's address, although no account stands
    // behind it.
    EXPECT_EQ(failure(stranger->sendPasswordResetEmail(QStringLiteral("ghost@example.com"))), QStringLiteral("too-many-requests"));

    // One caller cannot fan out across addresses either.
    for (int i = 2 * cloud::AccountClient::kMailsPerAddress; i < cloud::AccountClient::kMailsPerCaller; ++i)
        succeed(stranger->sendPasswordResetEmail(QStringLiteral("ghost%1@example.com").arg(i)));
    // The loop above starts at 2 * kMailsPerAddress because the mails asked for ada and ghost
    // already count for this caller. The address used here is new, so only the caller's own budget
    // can refuse it.
    EXPECT_EQ(failure(stranger->sendPasswordResetEmail(QStringLiteral("fresh@example.com"))), QStringLiteral("too-many-requests"));

    // Once the window has passed, the address that was refused above may be mailed again.
    nowMs += cloud::AccountClient::kMailWindowMs;
    succeed(auth->sendEmailVerification());
}

TEST_F(FirebaseAuthTest, PasswordSprayingRunsOutTheBudgetOfTheSource)
{
    auto sprayer = makeAuth();
    // One guess per address stays far below the lock of any one address.
    for (int i = 0; i < cloud::AccountClient::kMaxFailedSignInsPerSource; ++i)
        EXPECT_EQ(failure(sprayer->signInWithEmailAndPassword(QStringLiteral("user%1@example.com").arg(i), QStringLiteral("Summer2024"))),
                  QStringLiteral("invalid-credential"));
    // Right password, and no failed guess against this address: the refusal comes from the
    // failures the source has gathered over other addresses.
    EXPECT_EQ(failure(sprayer->signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1"))),
              QStringLiteral("too-many-requests"));
    // The budget is free again at the exact length of the window.
    nowMs += cloud::AccountClient::kFailureWindowMs;
    value(sprayer->signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1")));
}

TEST_F(FirebaseAuthTest, SignUpIsThrottled)
{
    auto signUps = makeAuth();
    // The fixture made the first account.
    for (int i = 1; i < cloud::AccountClient::kSignUpsPerSource; ++i)
        value(signUps->createUserWithEmailAndPassword(QStringLiteral("new%1@example.com").arg(i), QStringLiteral("secret1")));
    // The loop starts at 1 and adds kSignUpsPerSource - 1 accounts; with the fixture's that fills
    // the budget. The fixture used a different client, so the source is not the client object.
    EXPECT_EQ(failure(signUps->createUserWithEmailAndPassword(QStringLiteral("onemore@example.com"), QStringLiteral("secret1"))),
              QStringLiteral("too-many-requests"));
    nowMs += cloud::AccountClient::kSignUpWindowMs;
    value(signUps->createUserWithEmailAndPassword(QStringLiteral("onemore@example.com"), QStringLiteral("secret1")));
}

TEST_F(FirebaseAuthTest, KeptSignInsEndWhenIdleOrOld)
{
    // Stands for the storage of one device. Clients made with the same object share the kept
    // sign-in, so each new one acts as a restart.
    auto device = std::make_shared<authtest::MemoryPersistence>();
    // The client is a temporary and is gone after this statement; only `device` still holds the
    // sign-in.
    value(makeAuth(device)->signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1")));

    // Used now and then, the sign-in lasts until its absolute lifetime.
    const qint64 issued = nowMs;
    // Each turn waits a minute less than the idle limit, then restores, which renews the sign-in.
    // It stops before a step would reach the absolute lifetime. With sample limits of 30 minutes
    // idle and 60 in all, the turns fall at 29 and 58 minutes, and a step to 87 is not taken.
    while (nowMs + cloud::AccountClient::kRefreshTokenIdleMs - kMinute < issued + cloud::AccountClient::kRefreshTokenLifetimeMs) {
        nowMs += cloud::AccountClient::kRefreshTokenIdleMs - kMinute;
        auto restarted = makeAuth(device);
        succeed(restarted->restoreSession());
        ASSERT_TRUE(restarted->currentUser());
    }
    // The last use is at most kRefreshTokenIdleMs - kMinute ago, since the loop would otherwise
    // have gone on. The idle limit therefore cannot be what ends the sign-in here.
    nowMs = issued + cloud::AccountClient::kRefreshTokenLifetimeMs;
    auto late = makeAuth(device);
    // Finding no usable sign-in is not an error: the call succeeds and the missing user is the
    // answer.
    succeed(late->restoreSession());
    EXPECT_FALSE(late->currentUser());

    // Left unused, it ends sooner; a client still running loses its caller at once.
    auto idle = makeAuth();
    value(idle->signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1")));
    EXPECT_TRUE(idle->currentCaller());
    // Here the absolute lifetime plays no part: the sign-in is fresh and has only been left alone
    // for exactly the idle limit.
    nowMs += cloud::AccountClient::kRefreshTokenIdleMs;
    EXPECT_FALSE(idle->currentCaller());
    EXPECT_EQ(failure(idle->reload()), QStringLiteral("user-token-expired"));
}

TEST_F(FirebaseAuthTest, PasswordChangeNeedsARecentSignIn)
{
    // A second device, signed in before the password changes, so there is a session for the change
    // to end.
    auto elsewhere = makeAuth();
    value(elsewhere->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                QStringLiteral("secret1")));

    // The sign-in is still valid after six minutes but no longer counts as recent.
    nowMs += 6 * kMinute;
    EXPECT_EQ(failure(auth->updatePassword(QStringLiteral("changed1"))),
              QStringLiteral("requires-recent-login"));
    EXPECT_EQ(failure(auth->reauthenticateWithPassword(QStringLiteral("ada@example.com"),
                                                       QStringLiteral("wrong!!"))),
              QStringLiteral("invalid-credential"));
    // The signed-in user is ada, so another address is refused as a mismatch and not as a wrong
    // credential.
    EXPECT_EQ(failure(auth->reauthenticateWithPassword(QStringLiteral("someone@example.com"),
                                                       QStringLiteral("secret1"))),
              QStringLiteral("user-mismatch"));
    // The address is normalised here as well, and success makes the sign-in recent again without a
    // new session.
    succeed(auth->reauthenticateWithPassword(QStringLiteral(" ada@example.com "),
                                             QStringLiteral("secret1")));
    EXPECT_EQ(failure(auth->updatePassword(QStringLiteral("short"))),
              QStringLiteral("weak-password"));
    // The refused weak password did not spend the fresh reauthentication, so no second one is
    // needed.
    succeed(auth->updatePassword(QStringLiteral("changed1")));

    // This client stays signed in; the other device signed in with the old password does not.
    EXPECT_TRUE(auth->currentCaller());
    // No reload is needed: currentCaller() reflects the change made through the other client.
    EXPECT_FALSE(elsewhere->currentCaller());
    value(makeAuth()->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                 QStringLiteral("changed1")));
}

TEST_F(FirebaseAuthTest, DeletionRemovesTheAccountAndFreesTheAddress)
{
    nowMs += 6 * kMinute;
    EXPECT_EQ(failure(auth->deleteCurrentUser()), QStringLiteral("requires-recent-login"));
    succeed(auth->reauthenticateWithPassword(QStringLiteral("ada@example.com"),
                                             QStringLiteral("secret1")));
    // Created after the reauthentication, so the count of 1 belongs to the deletion alone.
    QSignalSpy stateChanges(auth.get(), &cloud::AccountClient::authStateChanged);
    succeed(auth->deleteCurrentUser());
    EXPECT_FALSE(auth->currentUser());
    EXPECT_EQ(stateChanges.count(), 1);
    // Answered just like an address that never had an account.
    EXPECT_EQ(failure(auth->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                       QStringLiteral("secret1"))),
              QStringLiteral("invalid-credential"));
    // The address can be taken again, with a new password.
    value(auth->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                               QStringLiteral("fresh-1")));
}

TEST_F(FirebaseAuthTest, CustomTokensSignInUntilTheyExpire)
{
    const QString uid = auth->currentUser()->uid;
    cloud::AuthOperator backEnd = operatorSide();
    const QString token = backEnd.createCustomToken(uid);

    auto other = makeAuth();
    EXPECT_EQ(value(other->signInWithCustomToken(token)).email, QStringLiteral("ada@example.com"));

    QString tampered = token;
    // Swaps one character for a different one whatever it was. Always writing 'A' would leave the
    // token intact whenever an 'A' stood there already.
    tampered[3] = tampered[3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(failure(other->signInWithCustomToken(tampered)),
              QStringLiteral("invalid-custom-token"));
    EXPECT_EQ(failure(other->signInWithCustomToken(QStringLiteral("abc.def"))),
              QStringLiteral("invalid-custom-token"));

    // The operator makes the account a token names; the token itself makes none.
    const auto fresh = value(other->signInWithCustomToken(
        backEnd.createCustomToken(QStringLiteral("service-account-7"))));
    // The uid is the one the operator asked for, and the account has no address because nobody
    // ever signed up with one.
    EXPECT_EQ(fresh.uid, QStringLiteral("service-account-7"));
    EXPECT_TRUE(fresh.email.isEmpty());

    // A uid may not look like a path: the slashes and dots are refused before any token is made.
    EXPECT_ANY_THROW(backEnd.createCustomToken(QStringLiteral("../companies/x")));

    // `token` was made before any clock step, so its age is now exactly the lifetime, and that is
    // already too old.
    nowMs += cloud::CustomToken::kLifetimeMs;
    EXPECT_EQ(failure(other->signInWithCustomToken(token)), QStringLiteral("invalid-custom-token"));
}

TEST_F(FirebaseAuthTest, CustomTokensOfMissingOrDeletedAccountsAreRefused)
{
    cloud::AuthOperator backEnd = operatorSide();
    const QString uid = auth->currentUser()->uid;
    // Made while the account exists, so it is the deletion below that spoils it.
    const QString token = backEnd.createCustomToken(uid);

    // A token signed with the key for a uid nobody made: no account springs up.
    auto store = cloud::AuthStore::open(settings.databasePath);
    // Minted straight from the key, because createCustomToken() would make the account as well.
    // Signature and age are right, so the missing account is the only ground for refusal.
    const QString forged = cloud::CustomToken::mint(store->signingKey(), QStringLiteral("nobody-1"), nowMs);
    auto other = makeAuth();
    EXPECT_EQ(failure(other->signInWithCustomToken(forged)), QStringLiteral("user-not-found"));
    // The refused sign-in must leave no trace of an account either.
    EXPECT_FALSE(store->accountByUid(QStringLiteral("nobody-1")));

    // A deleted account stays deleted: its old token fails and the operator cannot remake it.
    succeed(auth->deleteCurrentUser());
    EXPECT_EQ(failure(other->signInWithCustomToken(token)), QStringLiteral("user-not-found"));
    // For a uid never seen the operator makes an account; for a deleted one it throws. Deletion
    // therefore has to be remembered, not just carried out.
    EXPECT_THROW(backEnd.createCustomToken(uid), cloud::BackEndException);
    EXPECT_FALSE(store->accountByUid(uid));
}

TEST_F(FirebaseAuthTest, TheTokenKeyIsAnOwnerOnlyFileOutsideTheDatabase)
{
    auto store = cloud::AuthStore::open(settings.databasePath);
    const QByteArray key = store->signingKey();
    QFile file(store->signingKeyPath());
    ASSERT_TRUE(file.exists());
    EXPECT_NE(store->signingKeyPath(), settings.databasePath);
    // Every permission bit for the group and for others; the key file may carry none of them.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(file.permissions() & others, QFileDevice::Permissions());
    EXPECT_TRUE(file.permissions() & QFileDevice::ReadOwner);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the very bytes of the key, with no encoding around them, so searching the
    // database for `key` below looks for the right thing.
    EXPECT_EQ(file.readAll(), key);

    // Neither the database nor its log holds a copy of it.
    for (const QString &name : QStringList{settings.databasePath, settings.databasePath + QStringLiteral("-wal")}) {
        // The "-wal" file is SQLite's write-ahead log, where recent writes may sit before they
        // reach the database. It need not exist, so a file that cannot be opened is passed over.
        QFile database(name);
        if (database.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(database.readAll().contains(key)) << name.toStdString();
        }
    }
    // Another process on the same database signs with the same key.
    EXPECT_EQ(cloud::AuthStore::open(settings.databasePath)->signingKey(), key);
}

TEST_F(FirebaseAuthTest, IdTokensVerifyUntilRefreshedOrSignedOut)
{
    const QString uid = auth->currentUser()->uid;
    const QString first = value(auth->getIdToken());
    // Within its lifetime the same token is handed out again instead of a new one each time.
    EXPECT_EQ(value(auth->getIdToken()), first);
    // Any client can check a token, not just the one that issued it; the answer is the uid.
    EXPECT_EQ(makeAuth()->verifyIdToken(first), uid);

    QSignalSpy tokenChanges(auth.get(), &cloud::AccountClient::idTokenChanged);
    nowMs += cloud::AccountClient::kIdTokenLifetimeMs;
    EXPECT_FALSE(auth->verifyIdToken(first));
    // Asking for a token after expiry makes a new one, and announces it once.
    const QString second = value(auth->getIdToken());
    EXPECT_NE(second, first);
    EXPECT_EQ(tokenChanges.count(), 1);
    EXPECT_EQ(auth->verifyIdToken(second), uid);

    succeed(auth->signOut());
    // The clock has not moved since this token was issued, so signing out ended it, not its age.
    EXPECT_FALSE(auth->verifyIdToken(second));
}

TEST_F(FirebaseAuthTest, SignInSurvivesARestart)
{
    auto device = std::make_shared<authtest::MemoryPersistence>();
    auto before = makeAuth(device);
    const auto user = value(before->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                               QStringLiteral("secret1")));
    ASSERT_TRUE(device->token);
    // Ends the client without signing out, as closing the application would, so the kept token
    // stays on the device.
    before.reset();

    auto after = makeAuth(device);
    // Watches the restore: a restored user is announced once, like a sign-in.
    QSignalSpy stateChanges(after.get(), &cloud::AccountClient::authStateChanged);
    succeed(after->restoreSession());
    ASSERT_TRUE(after->currentUser());
    EXPECT_EQ(*after->currentUser(), user);
    EXPECT_EQ(stateChanges.count(), 1);

    // A restored sign-in is not a recent one.
    nowMs += 6 * kMinute;
    EXPECT_EQ(failure(after->updatePassword(QStringLiteral("changed1"))),
              QStringLiteral("requires-recent-login"));

    succeed(after->signOut());
    // Signing out wipes the kept token too, so the next client on this device starts with nobody.
    EXPECT_FALSE(device->token);
    auto third = makeAuth(device);
    succeed(third->restoreSession());
    EXPECT_FALSE(third->currentUser());
}

TEST_F(FirebaseAuthTest, RevokedSessionIsNotRestored)
{
    auto device = std::make_shared<authtest::MemoryPersistence>();
    value(makeAuth(device)->signInWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                       QStringLiteral("secret1")));
    // Done while no client of this device runs, so the next start is the first to learn of it.
    operatorSide().setUserDisabled(auth->currentUser()->uid, true);

    auto after = makeAuth(device);
    // A refused session is not an error at start-up: the call succeeds with nobody signed in.
    succeed(after->restoreSession());
    EXPECT_FALSE(after->currentUser());
    // The useless token is removed, so later starts do not try it again.
    EXPECT_FALSE(device->token);
}

TEST_F(FirebaseAuthTest, StoreThatIsNotADatabaseIsReportedNotReplaced)
{
    const QString path = dir.filePath(QStringLiteral("notes.sqlite3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A real SQLite file begins with a fixed header; 4096 times 'x' is long enough to be read as
    // one but lacks it.
    file.write(QByteArray(4096, 'x'));
    // Flushes the bytes to disk, so the store opens the full file and not an empty one, which
    // SQLite would accept as a new database.
    file.close();
    try {
        cloud::AuthStore::open(path);
        FAIL() << "opened a file that is not a database";
    } catch (const cloud::BackEndException &e) {
        EXPECT_EQ(e.code(), QStringLiteral("failed-precondition"));
        // Naming the path tells the user which file to look at.
        EXPECT_TRUE(e.message().contains(path));
    }
    // Reads the file back: a failed open must leave the user's bytes as they were.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(4096, 'x'));
}

} // namespace
