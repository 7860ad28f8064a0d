#include "tests/support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#if defined(KORVALINE_TEST_HOST_APPLICATION)
#include "host/host_application.h"
using TestApplication = host::HostApplication;
#else
using TestApplication = QApplication;
#endif

namespace testsupport {

QString buildDir()
{
    const QString fromEnv = qEnvironmentVariable("KORVALINE_BUILD_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    return dir.absolutePath();
}

} // namespace testsupport

// The back end's test library (cloud/testing): linked so that sign-ups and sign-ins in the tests
// hash at the test cost.
extern "C" const char *korvaline_test_password_cost();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep tests away from the developer's own preferences and data.
    QStandardPaths::setTestModeEnabled(true);
    (void)korvaline_test_password_cost();
    TestApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KorvalineTests"));
    QCoreApplication::setApplicationName(QStringLiteral("korvaline-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
