// korvaline-server on a machine without a desktop: its libraries, those the loader maps at its
// start and those it or Qt opens later (plugins), are read from the running process itself while a
// member signs in through it, commits, and has the back end check and mail an offer's PDF; none
// may be a desktop's.
#include "tests/cloud/backend_testbed.h"
#include "tests/cloud/crafted_support.h"
#include "tests/support/one_page_pdf.h"
#include "tests/support/shared_libraries.h"
#include "tests/support/tls_smtp_server.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/set_options.h"
#include "features/offers/backend/offer_archive_email_functions.h"

#include <QFile>

#include <algorithm>

using namespace backendtest;
using namespace storetest;
using features::offers::OfferArchiveEmailFunctions;
using testsupport::TlsSmtpServer;
using testsupport::waitUntil;

namespace {

// The shared libraries mapped into the process `pid`, by file name.
QStringList mappedLibraries(qint64 pid)
{
    // The list comes back empty when the process is gone or its map cannot be read, so a caller
    // has to check that it holds something before concluding that a library is absent.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // A line holds address range, permissions, offset, device and inode before the path, so
        // the path starts at field 5: "7f10-7f20 r-xp 0000 08:01 42 /usr/lib/libz.so.1" gives
        // "/usr/lib/libz.so.1". Empty fields are skipped because the path is padded with spaces,
        // and reading to the last field keeps a path that itself contains spaces.
        const QString path = QString::fromLocal8Bit(line).section(QLatin1Char(' '), 5, -1, QString::SectionSkipEmpty).trimmed();
        const QString name = path.section(QLatin1Char('/'), -1);
        // Anonymous memory has no path and entries such as [heap] do not start with a slash. One
        // library is mapped in several segments, hence the check for a name already listed.
        if (path.startsWith(QLatin1Char('/')) && name.contains(QLatin1String(".so")) && !names.contains(name))
            names << name;
    }
    return names;
}

// Returns the offending names rather than a yes or no, so that a failed comparison with the empty
// list prints them.
QStringList desktopAmong(const QStringList &libraries)
{
    QStringList desktop;
    for (const QString &library : libraries) {
        if (testsupport::isDesktopLibrary(library))
            desktop << testsupport::libraryName(library);
    }
    return desktop;
}

class ServerWithoutDesktop : public BackendFixture {};

} // namespace

TEST_P(ServerWithoutDesktop, TheServerSignsInCommitsAndMailsAnOffersPdfWithoutADesktopsLibraries)
{
    QString error;
    // What the loader maps for the executable is checked first; plugins opened later can only show
    // in the running process, which is read at the end.
    const QStringList linked = testsupport::loadedLibraries(QStringLiteral(KORVALINE_SERVER_EXECUTABLE), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(desktopAmong(linked), QStringList());
    const QString root = joinFirm(client(), QStringLiteral("firmA"), QStringLiteral("owner@a.test"), {{"isRoot", true}, {"isManager", true}});
    succeed(operatorStore().doc(QStringLiteral("companies/firmA/modular_tank/root/offers/o1"))
                .set(craftedtest::storedOffer(QStringLiteral("o1"), root).toFirestore()));

    TlsSmtpServer sink(TlsSmtpServer::Mode::StartTls);
    const cloud::MapValue set = value(client().functions().callable(OfferArchiveEmailFunctions::kSetOfferArchiveSmtpPassword)
                                          .call({{"password", "smtp-pass"}}));
    EXPECT_TRUE(set.at(QStringLiteral("passwordSet")).toBool());
    // The merge leaves alone whatever fields the settings document already has and this map does
    // not name.
    succeed(client().documents().doc(QStringLiteral("companies/firmA/offer_archive_config/settings"))
                .set(craftedtest::archiveMailSettings(sink.port()), cloud::SetOptions::merge()));
    const cloud::MapValue stored = value(operatorStore().doc(QStringLiteral("companies/firmA/offer_archive_config/settings")).get()).data();
    EXPECT_EQ(stored.at(QStringLiteral("smtpPort")).toInteger(), qint64(sink.port()));

    const cloud::MapValue sent = value(client().functions().callable(OfferArchiveEmailFunctions::kSendOfferArchiveEmail)
                                           .call({{"offerId", "o1"}, {"pdf", cloud::Value::fromBytes(testsupport::onePagePdf())}, {"language", "en"}}));
    EXPECT_EQ(sent.at(QStringLiteral("status")).toString(), QStringLiteral("sent"));
    // The process is read only after the mail has arrived, so that libraries opened on the way to
    // sending it are mapped by then.
    ASSERT_TRUE(waitUntil([&] { return sink.messages().size() == 1; }));
    ASSERT_TRUE(server->running()) << server->output().toStdString();

    const QStringList mapped = mappedLibraries(server->process()->processId());
    // Guards the check below: an unreadable or empty map would otherwise pass as free of desktop
    // libraries.
    ASSERT_TRUE(std::any_of(mapped.begin(), mapped.end(), [](const QString &name) { return name.startsWith(QLatin1String("libQt6Core.so")); }))
        << mapped.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(desktopAmong(mapped), QStringList()) << mapped.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerWithoutDesktop, ::testing::Values(BackendMode::Server), modeName);
