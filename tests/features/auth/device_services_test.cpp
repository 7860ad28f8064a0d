/*
 * Tests the services that describe a device to the session code: its lasting id, the bundle of id,
 * name, system and version, and its public address. The stores, the id maker and the system data
 * are passed in as functions, so the tests swap in memory stores and fixed values, while address
 * lookups go over real HTTP to a loopback server. The id falls back to the preferences when secure
 * storage fails, and a failed address lookup gives an empty result instead of an error.
 */
#include "tests/features/auth/session_fixture.h"

namespace accounts {
namespace {

using DeviceServicesTest = SessionFixture;

TEST_F(DeviceServicesTest, TheDeviceIdIsMadeOnceAndSurvivesNewInstances)
{
    // Both services below share this one store, which plays the storage that outlives a restart.
    // Only what a service holds in memory is new in the second one.
    const auto secure = std::make_shared<MemorySecureStore>();
    const auto source = [secure] { return secure; };
    DeviceIdentityService first(source);
    const QString id = valueOf(first.getDeviceId());
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    EXPECT_EQ(QUuid::fromString(id).version(), QUuid::Random);
    EXPECT_EQ(secure->values.value(QString::fromLatin1(DeviceIdentityService::kDeviceIdKey)), id);
    EXPECT_EQ(valueOf(first.getDeviceId()), id);
    EXPECT_EQ(valueOf(first.getDeviceId()), id);
    // Three calls made one read, and that read found nothing: the new id is held from then on as
    // well as stored.
    EXPECT_EQ(secure->reads, 1); // held after the first read

    DeviceIdentityService nextStart(source);
    EXPECT_EQ(valueOf(nextStart.getDeviceId()), id);
    // While the secure store works, the id must not be copied into the preferences.
    EXPECT_FALSE(LocalPreferences::instance().containsKey(QString::fromLatin1(DeviceIdentityService::kDeviceIdKey)));
}

TEST_F(DeviceServicesTest, ABrokenSecureStoreFallsBackToThePreferences)
{
    const auto secure = std::make_shared<MemorySecureStore>();
    secure->broken = true;
    const QString key = QString::fromLatin1(DeviceIdentityService::kDeviceIdKey);
    // The service is a temporary, so the equal id from the next one can only have come from the
    // preferences.
    const QString id = valueOf(DeviceIdentityService([secure] { return secure; }).getDeviceId());
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(LocalPreferences::instance().getString(key), id);
    EXPECT_EQ(valueOf(DeviceIdentityService([secure] { return secure; }).getDeviceId()), id);

    // No plugin serving the secure store at all counts as broken too.
    EXPECT_EQ(valueOf(DeviceIdentityService().getDeviceId()), id);
}

TEST_F(DeviceServicesTest, TheContextBundlesIdNameSystemAndVersion)
{
    // The source hands out a new, empty store, so the id has to come from the second function,
    // which replaces the random one.
    auto identity = std::make_shared<DeviceIdentityService>([] { return std::make_shared<MemorySecureStore>(); },
                                                            [] { return QStringLiteral("fixed-id"); });
    DeviceContextService service(identity, [] { return DeviceContextService::Metadata{QStringLiteral("Office PC"), QStringLiteral("Windows ")}; });
    // The version is not part of the metadata passed in; the service adds it by itself.
    EXPECT_EQ(valueOf(service.collect()),
              (SessionDeviceContext{QStringLiteral("fixed-id"), QStringLiteral("Office PC"), QStringLiteral("Windows "),
                                    QStringLiteral("2.4.1")}));
    // With no version the label keeps its trailing space, "Windows ", which is also the form used
    // in the bundle above.
    EXPECT_EQ(DeviceContextService::windowsLabel(QString()), QStringLiteral("Windows "));
    EXPECT_EQ(DeviceContextService::windowsLabel(QStringLiteral("23H2")), QStringLiteral("Windows 23H2"));
    const DeviceContextService::Metadata system = DeviceContextService::systemMetadata();
    EXPECT_EQ(system.deviceName, QSysInfo::machineHostName());
#ifdef Q_OS_LINUX
    // Only the prefix is compared, as the rest depends on the machine running the test.
    EXPECT_TRUE(system.os.startsWith(QStringLiteral("Linux "))) << system.os.toStdString();
#endif
}

// The echo service's answers and what the lookup makes of them. The hanging answer takes the
// lookup past its limit; the test only waits for the outcome.
TEST_F(DeviceServicesTest, OnlyAPromptAddressFromTheEchoServiceCounts)
{
    struct Case {
        const char *name;
        std::function<void(LoopbackHttpServer &, const QString &)> serve;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"IPv4 with white space", [](auto &s, const QString &p) { s.answer(p, 200, " 203.0.113.7\r\n"); }, QStringLiteral("203.0.113.7")},
        {"IPv6", [](auto &s, const QString &p) { s.answer(p, 200, "2001:db8::1\n"); }, QStringLiteral("2001:db8::1")},
        {"white space only", [](auto &s, const QString &p) { s.answer(p, 200, " \n\t"); }, std::nullopt},
        {"not found", [](auto &s, const QString &p) { s.answer(p, 404, "203.0.113.7"); }, std::nullopt},
        {"an error page", [](auto &s, const QString &p) { s.answer(p, 200, "<html>rate limited</html>"); }, std::nullopt},
        {"shorthand IPv4", [](auto &s, const QString &p) { s.answer(p, 200, "10.1"); }, std::nullopt},
        {"oversized", [](auto &s, const QString &p) { s.answer(p, 200, QByteArray(4096, '1')); }, std::nullopt},
        {"no answer in time", [](auto &s, const QString &p) { s.hang(p); }, std::nullopt},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own path, /case0 to /case7, so the request count below belongs to
        // that case alone.
        const QString path = QStringLiteral("/case%1").arg(index++);
        c.serve(echo, path);
        SessionIpService service(echo.baseUrl().resolved(QUrl(path)));
        EXPECT_EQ(valueOf(service.fetchPublicIp()), c.expected);
        // Exactly one request, also after a failure or a timeout: the lookup does not retry.
        EXPECT_EQ(echo.requestCount(path), 1);
    }

    // Nobody listening at all.
    QTcpServer closed;
    // Listening and closing again yields a port number that was free a moment ago, so the
    // connection is refused instead of left hanging.
    closed.listen(QHostAddress::LocalHost);
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    EXPECT_EQ(valueOf(SessionIpService(nowhere).fetchPublicIp()), std::nullopt);

    // The service goes away while its lookup still waits for an answer.
    echo.hang(QStringLiteral("/gone"));
    auto service = std::make_unique<SessionIpService>(echo.baseUrl().resolved(QUrl(QStringLiteral("/gone"))));
    QCoro::Task<std::optional<QString>> lookup = service->fetchPublicIp();
    // Waits until the request has reached the server, so that the service is destroyed in the
    // middle of the lookup and not before it began.
    ASSERT_TRUE(testsupport::waitUntil([&] { return echo.requestCount(QStringLiteral("/gone")) == 1; }));
    service.reset();
    // The task outlives its service and must still finish, with an empty result, without using the
    // destroyed object.
    EXPECT_EQ(valueOf(std::move(lookup)), std::nullopt);
}

} // namespace
} // namespace accounts
