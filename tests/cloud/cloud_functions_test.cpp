#include "tests/cloud/auth_test_support.h"

#include "cloud/backend/account_client_provider.h"
#include "cloud/backend/back_end.h"
#include "cloud/backend/functions_provider.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/functions/secret_box.h"

#include <QFileInfo>

using authtest::failure;
using authtest::succeed;
using authtest::value;

namespace {

// The plugin, code and message of a call's failure.
struct CallFailure {
    QString plugin;
    QString code;
    QString message;
};

CallFailure failureOf(QCoro::Task<cloud::MapValue> task)
{
    CallFailure out;
    QCoro::waitFor([](QCoro::Task<cloud::MapValue> t, CallFailure &f) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const cloud::BackEndException &e) {
            f = {e.plugin(), e.code(), e.message()};
        }
    }(std::move(task), out));
    return out;
}

// Outside the coroutine: GCC 12 cannot keep a brace-initialised map in a coroutine frame.
cloud::MapValue markedBy(const QString &uid)
{
    return {{QStringLiteral("by"), uid}};
}

class CloudFunctionsTest : public authtest::AuthFixture {
protected:
    void SetUp() override
    {
        core = std::make_shared<cloud::BackEnd>(settings);
        value(core->initializeApp(cloud::FirebaseOptions::fromDeploymentSettings(settings)));
        auth = cloud::AccountClientProvider(core).instanceFor();
        functions.emplace(cloud::FunctionsProvider(core).instanceFor());

        // Answers with who called and what it got; writes where no client may, and tries the same
        // as the caller.
        core->functionRegistry()->registerCallable(QStringLiteral("echo"), [](cloud::CallableRequest request) -> QCoro::Task<cloud::MapValue> {
            const cloud::MapValue marker = markedBy(request.caller.uid);
            co_await request.store.doc(QStringLiteral("back_end_only/marker")).set(marker);
            QString asCaller;
            try {
                co_await request.callerStore.doc(QStringLiteral("back_end_only/marker")).get();
            } catch (const cloud::BackEndException &e) {
                asCaller = e.code();
            }
            cloud::MapValue answer = request.data;
            answer[QStringLiteral("uid")] = request.caller.uid;
            answer[QStringLiteral("asCaller")] = asCaller;
            co_return answer;
        });
        core->functionRegistry()->registerCallable(QStringLiteral("refuse"), [](cloud::CallableRequest) -> QCoro::Task<cloud::MapValue> {
            throw cloud::BackEndException(QStringLiteral("documents"), QStringLiteral("permission-denied"), QStringLiteral("Not yours."));
            co_return cloud::MapValue{};
        });
        core->functionRegistry()->registerCallable(QStringLiteral("crash"), [](cloud::CallableRequest) -> QCoro::Task<cloud::MapValue> {
            throw std::runtime_error("inner detail /var/lib/secret");
            co_return cloud::MapValue{};
        });
    }

    std::shared_ptr<cloud::BackEnd> core;
    std::shared_ptr<cloud::AccountClient> auth;
    std::optional<cloud::BackEndFunctions> functions;
};

TEST_F(CloudFunctionsTest, CallsRunAsTheSignedInAccountWithTheBackEndsOwnStore)
{
    const CallFailure anonymous = failureOf(functions->callable(QStringLiteral("echo")).call());
    EXPECT_EQ(anonymous.code, QStringLiteral("unauthenticated"));
    EXPECT_EQ(anonymous.plugin, QStringLiteral("functions"));

    const auto user = value(auth->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1")));
    const QByteArray pdf("%PDF-1.4\0binary\xff", 16);
    const cloud::MapValue answer =
        value(functions->callable(QStringLiteral("echo")).call({{QStringLiteral("pdf"), cloud::Value::fromBytes(pdf)}}));
    EXPECT_EQ(answer.at(QStringLiteral("uid")).toString(), user.uid);
    EXPECT_EQ(answer.at(QStringLiteral("pdf")).toBytes(), pdf);
    // The handler wrote past the rules; the same read as the caller is refused.
    EXPECT_EQ(answer.at(QStringLiteral("asCaller")).toString(), QStringLiteral("permission-denied"));
    const auto marker = value(cloud::DocumentStore::openUnchecked(settings.databasePath).doc(QStringLiteral("back_end_only/marker")).get());
    EXPECT_EQ(marker.get(QStringLiteral("by")).toString(), user.uid);
}

TEST_F(CloudFunctionsTest, FailuresKeepTheHandlersCodeAndHideEverythingElse)
{
    value(auth->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1")));
    struct Case {
        const char *name;
        const char *code;
    };
    for (const Case &c : {Case{"nothing-here", "not-found"}, Case{"refuse", "permission-denied"}, Case{"crash", "internal"}}) {
        const CallFailure f = failureOf(functions->callable(QString::fromLatin1(c.name)).call());
        EXPECT_EQ(f.code, QString::fromLatin1(c.code)) << c.name;
        EXPECT_EQ(f.plugin, QStringLiteral("functions")) << c.name;
        EXPECT_FALSE(f.message.contains(QStringLiteral("/var/lib/secret"))) << c.name;
    }
}

TEST_F(CloudFunctionsTest, SecretsAreSealedUnderAKeyBesideTheDatabase)
{
    cloud::SecretBox box(cloud::SecretBox::keyFileBeside(settings.databasePath));
    const QString first = box.seal(QStringLiteral(" pass word "));
    const QString second = box.seal(QStringLiteral(" pass word "));
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(QStringLiteral("pass")));
    // Another box on the same database opens it; the password keeps its blanks.
    EXPECT_EQ(cloud::SecretBox(cloud::SecretBox::keyFileBeside(settings.databasePath)).open(first), QStringLiteral(" pass word "));
    EXPECT_EQ(QFileInfo(box.keyPath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // A copy of the documents without the key opens nothing.
    cloud::SecretBox elsewhere(cloud::SecretBox::keyFileBeside(dir.filePath(QStringLiteral("other.sqlite3"))));
    try {
        elsewhere.open(first);
        ADD_FAILURE() << "opened under another key";
    } catch (const cloud::BackEndException &e) {
        EXPECT_EQ(e.code(), QStringLiteral("failed-precondition"));
    }
}

} // namespace
