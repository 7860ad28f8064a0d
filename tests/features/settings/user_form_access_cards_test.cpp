/*
 * Tests the access cards of the user form against the fixture's store: the activation switch, the
 * live view of a member's seat and the password change. A card test signs someone in, places a
 * card on the shared host widget, acts on it, and checks what the card shows and often what the
 * store holds. The waits are there because the cards finish their work through the event loop. The
 * confirmation question is replaced by a canned answer that also records what was asked.
 */
#include "app/user_admin_widgets.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_snack_bar.h"
#include "features/auth/domain/active_session.h"
#include "features/settings/services/user_activation_service.h"
#include "features/settings/utils/user_session_display.h"
#include "features/settings/widgets/user_form_activation_card.h"
#include "features/settings/widgets/user_form_activation_handler.h"
#include "features/settings/widgets/user_form_change_password_section.h"
#include "features/settings/widgets/user_form_session_card.h"
#include "tests/features/settings/settings_ui_fixture.h"

#include <QLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace settings_tests {
namespace {

QString tr(const char *key)
{
    return LabelTranslation::translate(QString::fromLatin1(key));
}

// A seat in use. Device name, system and address carry stray blanks and the device name starts in
// lower case, so the labels have something to trim and capitalise.
ActiveSession heldSeat()
{
    ActiveSession s;
    s.deviceId = QStringLiteral("dev-1");
    s.sessionId = QStringLiteral("s-1");
    s.deviceName = QStringLiteral("  laptop of Deniz ");
    s.os = QStringLiteral(" Windows 23H2 ");
    s.appVersion = QStringLiteral("2.4.1");
    s.ip = QStringLiteral(" 203.0.113.9 ");
    s.lastSeenAt = s.createdAt = s.updatedAt = QDateTime(QDate(2025, 3, 7), QTime(11, 5), Qt::UTC);
    return s;
}

TEST(UserSessionDisplayTest, EachRowShowsTheTrimmedValueOrADash)
{
    using D = UserSessionDisplay;
    // A release puts the marker in both ids, while the revoked case below marks the device id
    // alone; either is enough to make the seat inactive.
    ActiveSession released = heldSeat();
    released.deviceId = released.sessionId = QString::fromLatin1(ActiveSession::kReleasedMarker);
    ActiveSession revoked = heldSeat();
    revoked.deviceId = QString::fromLatin1(ActiveSession::kRevokedMarker);
    // Blanks count as no session id, so this seat is inactive although its device id is set.
    ActiveSession blankId = heldSeat();
    blankId.sessionId = QStringLiteral("  ");
    // One marked field is enough here: the other three still hold values, yet all four rows are
    // expected to show dashes. The ids are untouched, so the seat still counts as active.
    ActiveSession olderCleared = heldSeat();
    olderCleared.os = QStringLiteral(" admin_revoked ");
    // Non-blank ids keep this seat active; the unset fields and the blank address must each fall
    // back to a dash.
    ActiveSession empty;
    empty.deviceId = empty.sessionId = QStringLiteral("x");
    empty.ip = QStringLiteral(" ");

    struct Case {
        const char *what;
        std::optional<ActiveSession> session;
        bool active;
        QStringList labels; // device, os, ip, app version
    };
    const QStringList dashes{"-", "-", "-", "-"};
    const QStringList held{"Laptop of Deniz", "Windows 23H2", "203.0.113.9", "2.4.1"};
    const Case cases[] = {
        {"no session", std::nullopt, false, dashes},
        {"held", heldSeat(), true, held},
        {"released at sign-out keeps its fields", released, false, held},
        {"revoked by an administrator", revoked, false, held},
        {"a blank session id", blankId, false, held},
        {"an older record that cleared its fields", olderCleared, true, dashes},
        {"empty fields", empty, true, dashes},
    };
    // Activity and labels are checked apart because they are independent: a released seat is
    // inactive but still shows the device it was held on.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(D::isActive(c.session), c.active);
        // The display returns translation keys for the status; the card tests below compare the
        // translated text.
        EXPECT_EQ(D::statusLabel(c.session), c.active ? "user_session_status_active" : "user_session_status_inactive");
        EXPECT_EQ(QStringList({D::deviceLabel(c.session), D::osLabel(c.session), D::ipLabel(c.session), D::appVersionLabel(c.session)}),
                  c.labels);
    }
    ActiveSession never = heldSeat();
    // Time zero stands for "not seen yet" and must show a dash, not a date in 1970.
    never.lastSeenAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    EXPECT_EQ(D::lastSeenLabel(never), QStringLiteral("-"));
    EXPECT_EQ(D::lastSeenLabel(std::nullopt), QStringLiteral("-"));
    EXPECT_NE(D::lastSeenLabel(heldSeat()), QStringLiteral("-"));
}

// The owner (root) of the firm signed in, the cards of the staff member's form shown.
class UserFormAccessCardsTest : public SettingsUiFixture {
protected:
    // The hook is static and its lambda captures this fixture, so it has to be cleared before the
    // fixture is destroyed.
    void TearDown() override
    {
        UserFormActivationHandler::setConfirmForTesting({});
        SettingsUiFixture::TearDown();
    }

    // Puts a card on the host and returns it for direct use. The layout takes the card in as a
    // child of the host, so the test must not delete it. A second call reuses the layout and adds
    // the new card below the earlier one.
    template <class Card>
    Card *place(Card *card)
    {
        showHost();
        if (!host->layout())
            new QVBoxLayout(host);
        host->layout()->addWidget(card);
        return card;
    }
    // Answers at once with a ready future instead of opening a dialog. `asked` gets one entry per
    // question, true for activating and false for deactivating, so its size also tells whether a
    // question was asked at all.
    void answerConfirm(bool answer)
    {
        UserFormActivationHandler::setConfirmForTesting([this, answer](QWidget *, bool activating) {
            asked.append(activating);
            return QtFuture::makeReadyFuture(answer);
        });
    }
    AppUser record(const QString &id)
    {
        return AppUser::fromFirestore(valueOf(store->doc(QStringLiteral("companies/%1/users/%2").arg(firm, id)).get()).data());
    }
    // The flag lives in the global record, not in the company's user record that record() reads.
    bool storedActive(const QString &id)
    {
        return valueOf(store->doc(QStringLiteral("global_users/") + id).get()).get(QStringLiteral("isActive")).toBool();
    }
    QString seatPath(const QString &id) const
    {
        return QStringLiteral("companies/%1/users/%2/active_session/current").arg(firm, id);
    }

    QList<bool> asked;
};

TEST_F(UserFormAccessCardsTest, TheSwitchAsksThenDeactivatesAndCancellingOrTheSameValueChangesNothing)
{
    signIn(QStringLiteral("owner@firm.test"));
    auto *card = place(new UserFormActivationCard(record(staff)));
    card->load();
    EXPECT_TRUE(card->isActive());

    // Asking for the value already shown must end before the confirmation, so no answer has been
    // prepared yet.
    card->requestChange(true);
    EXPECT_TRUE(asked.isEmpty());
    answerConfirm(false);
    card->requestChange(false);
    // A cancelled change also has to leave the updating state, otherwise the switch would stay
    // locked.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !card->isUpdating(); }));
    EXPECT_EQ(asked, QList<bool>({false}));
    EXPECT_TRUE(card->isActive());
    EXPECT_TRUE(storedActive(staff));

    answerConfirm(true);
    card->requestChange(false);
    // The updating state is set before requestChange returns, which closes the gap in which a
    // second press could start another change.
    EXPECT_TRUE(card->isUpdating());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !card->isUpdating(); }));
    EXPECT_FALSE(card->isActive());
    EXPECT_FALSE(storedActive(staff));
    // Deactivating does two things: it clears the stored flag and it marks the member's seat as
    // revoked by an administrator.
    EXPECT_TRUE(isAdminRevokedSession(ActiveSession::fromMap(valueOf(store->doc(seatPath(staff)).get()).data())));
    ASSERT_NE(AppSnackBar::current(), nullptr);
    EXPECT_EQ(AppSnackBar::current()->message(), tr("user_activation_deactivated"));

    // A fresh card reads the stored flag.
    auto *again = place(new UserFormActivationCard(record(staff)));
    again->load();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !again->isActive(); }));
}

TEST_F(UserFormAccessCardsTest, ARefusedChangeShowsItsReasonAndKeepsTheShownValue)
{
    // The colleague is added before the sign-in, since adding a member changes who is signed in.
    const QString colleague = addStaff(firm, QStringLiteral("colleague@firm.test"));
    signIn(QStringLiteral("staff@firm.test"));
    EXPECT_FALSE(UserFormActivationHandler::canChangeActivation(record(staff), record(colleague)));
    // With nobody signed in there is no right to change anything.
    EXPECT_FALSE(UserFormActivationHandler::canChangeActivation(std::nullopt, record(colleague)));
    // The answer is yes, so the refusal below cannot come from a cancelled question.
    answerConfirm(true);
    showHost();
    UserActivationService service;
    const std::optional<bool> result = valueOf(
        UserFormActivationHandler::setActivation(service, QPointer<QWidget>(host), true, record(staff), false, record(colleague)));
    // An empty result means that nothing was changed; the store check below confirms it.
    EXPECT_FALSE(result.has_value());
    ASSERT_NE(AppSnackBar::current(), nullptr);
    EXPECT_EQ(AppSnackBar::current()->message(), tr("user_activation_change_blocked"));
    EXPECT_TRUE(storedActive(colleague));

    // The card itself never starts a change the signed-in user may not make.
    auto *card = place(new UserFormActivationCard(record(colleague)));
    card->requestChange(false);
    EXPECT_FALSE(card->isUpdating());
    // The one question came from the direct call to the handler above. The card added none, so it
    // stopped before asking.
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(UserFormAccessCardsTest, TheSessionCardFollowsTheSeatLive)
{
    signIn(QStringLiteral("owner@firm.test"));
    auto *card = place(new UserFormSessionCard);
    // The first record is the reader, whose rights decide whether a watch starts; the second is
    // the member whose seat is shown.
    card->startWatching(record(owner), record(staff));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !card->isLoading(); }));
    // No seat document exists yet, which reads as inactive with dashes rather than as an error.
    EXPECT_EQ(card->valueText(QStringLiteral("user_session_status")), tr("user_session_status_inactive"));
    EXPECT_EQ(card->valueText(QStringLiteral("user_session_device")), QStringLiteral("-"));

    // Written to the store behind the card's back, so the new values can reach it through its
    // watch alone.
    succeed(store->doc(seatPath(staff)).set(heldSeat().toMap()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->session().has_value(); }));
    EXPECT_EQ(card->valueText(QStringLiteral("user_session_status")), tr("user_session_status_active"));
    EXPECT_EQ(card->valueText(QStringLiteral("user_session_device")), QStringLiteral("Laptop of Deniz"));
    EXPECT_EQ(card->valueText(QStringLiteral("user_session_ip")), QStringLiteral("203.0.113.9"));
    EXPECT_EQ(card->valueText(QStringLiteral("user_session_last_seen")), UserSessionDisplay::lastSeenLabel(heldSeat()));

    ActiveSession released = heldSeat();
    released.deviceId = released.sessionId = QString::fromLatin1(ActiveSession::kReleasedMarker);
    succeed(store->doc(seatPath(staff)).set(released.toMap()));
    // Waiting for a session would return at once, as the held one is still there; the wait has to
    // look for the released marker.
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->session() && isReleasedSession(*card->session()); }));
    EXPECT_EQ(card->valueText(QStringLiteral("user_session_status")), tr("user_session_status_inactive"));
    EXPECT_EQ(card->valueText(QStringLiteral("user_session_os")), QStringLiteral("Windows 23H2"));

    // A staff member watches nobody's seat.
    QCoro::waitFor(auth()->signOut());
    signIn(QStringLiteral("staff@firm.test"));
    auto *other = place(new UserFormSessionCard);
    other->startWatching(record(staff), record(owner));
    // Checked without a wait: the refusal is immediate, and the card must not be left in its
    // loading state.
    EXPECT_FALSE(other->isLoading());
    EXPECT_FALSE(other->session().has_value());
}

TEST_F(UserFormAccessCardsTest, AWrongCurrentPasswordAlertsAndKeepsTheFieldsAndARightOneClearsThem)
{
    signIn(QStringLiteral("owner@firm.test"));
    app::UserAdminWidgets::install();
    auto *section = place(new UserFormChangePasswordSection);
    auto fields = section->findChildren<AppLabeledTextField *>();
    // The lambda below addresses the fields by position: current password, new password,
    // confirmation. A changed field order breaks the test here or in the first fill.
    ASSERT_EQ(fields.size(), 3);
    const auto fill = [&](const QString &current, const QString &fresh, const QString &confirm) {
        fields[0]->setText(current);
        fields[1]->setText(fresh);
        fields[2]->setText(confirm);
    };
    // A new password equal to the current one is refused even though the confirmation matches.
    fill(QString::fromLatin1(kPassword), QString::fromLatin1(kPassword), QString::fromLatin1(kPassword));
    EXPECT_FALSE(section->canSubmit());
    fill(QString::fromLatin1(kPassword), QStringLiteral("abc"), QStringLiteral("abc"));
    EXPECT_FALSE(section->canSubmit());

    // Three states are needed: empty while running, then true or false for the result.
    std::optional<bool> finished;
    QObject::connect(section, &UserFormChangePasswordSection::submitFinished, [&](bool ok) { finished = ok; });
    fill(QStringLiteral("not-the-password"), QStringLiteral("n3w-secret"), QStringLiteral("n3w-secret"));
    // The form cannot know that the current password is wrong, so it lets the submit through and
    // the sign-in service decides.
    EXPECT_TRUE(section->canSubmit());
    section->submit();
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.has_value(); }));
    EXPECT_FALSE(*finished);
    EXPECT_EQ(AppSnackBar::current()->message(), tr("change_password_error_wrong_current"));
    EXPECT_EQ(fields[0]->text(), QStringLiteral("not-the-password"));

    // Without this the next wait would end at once on the old result. The new password and its
    // confirmation are still in their fields, so correcting the first one is enough.
    finished.reset();
    fields[0]->setText(QString::fromLatin1(kPassword));
    section->submit();
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.has_value(); }));
    EXPECT_TRUE(*finished);
    EXPECT_EQ(AppSnackBar::current()->message(), tr("change_password_success"));
    for (AppLabeledTextField *field : fields)
        EXPECT_EQ(field->text(), QString());
    QCoro::waitFor(auth()->signOut());
    // An empty failure text means success, which proves that the password was really replaced and
    // not just reported so.
    EXPECT_EQ(failureText(auth()->signInWithEmailAndPassword(QStringLiteral("owner@firm.test"), QStringLiteral("n3w-secret"))), QString());
}

} // namespace
} // namespace settings_tests
