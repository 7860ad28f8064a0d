// korvaline-server on a machine without a desktop: it is started by the dynamic loader with a
// library path of exactly the libraries it needs, minus a desktop's (none should be among them),
// and with the loader's cache and the system's folders out of its reach, so a desktop library
// that it or a plugin it loads asked for could not be found. A member signs in through it,
// commits, and has the back end check and mail an offer's PDF.
#include "tests/cloud/backend_testbed.h"
#include "tests/cloud/crafted_support.h"
#include "tests/support/one_page_pdf.h"
#include "tests/support/shared_libraries.h"
#include "tests/support/tls_smtp_server.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/set_options.h"
#include "features/offers/backend/offer_archive_email_functions.h"

#include <QDir>
#include <QFile>

using namespace backendtest;
using namespace storetest;
using features::offers::OfferArchiveEmailFunctions;
using testsupport::TlsSmtpServer;
using testsupport::waitUntil;

namespace {

class ServerWithoutDesktop : public BackendFixture {
protected:
    void configureServer(testsupport::KorvalineServerProcess &server) override
    {
        QString error;
        const QStringList libraries = testsupport::loadedLibraries(QStringLiteral(KORVALINE_SERVER_EXECUTABLE), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const QDir folder(libraryDir.path());
        QString loader;
        for (const QString &line : libraries) {
            const QString name = testsupport::libraryName(line);
            if (testsupport::isDesktopLibrary(line)) {
                desktop << name;
                continue;
            }
            const QString path = testsupport::libraryPath(line);
            if (!line.contains(QStringLiteral(" => ")) && name.startsWith(QLatin1Char('/')))
                loader = name;
            else if (!path.isEmpty())
                ASSERT_TRUE(QFile::link(path, folder.filePath(name))) << name.toStdString();
        }
        ASSERT_FALSE(loader.isEmpty()) << libraries.join(QLatin1Char('\n')).toStdString();
        server.runThrough(loader, {QStringLiteral("--inhibit-cache"), QStringLiteral("--library-path"), folder.path()});
    }

    QTemporaryDir libraryDir;
    QStringList desktop;
};

} // namespace

TEST_P(ServerWithoutDesktop, SignsInCommitsAndMailsAnOffersPdfWithOnlyItsOwnLibraries)
{
    EXPECT_EQ(desktop, QStringList());
    const QString root = joinFirm(client(), QStringLiteral("firmA"), QStringLiteral("owner@a.test"), {{"isRoot", true}, {"isManager", true}});
    succeed(operatorStore().doc(QStringLiteral("companies/firmA/modular_tank/root/offers/o1"))
                .set(craftedtest::storedOffer(QStringLiteral("o1"), root).toFirestore()));

    TlsSmtpServer sink(TlsSmtpServer::Mode::StartTls);
    const cloud::MapValue set = value(client().functions().callable(OfferArchiveEmailFunctions::kSetOfferArchiveSmtpPassword)
                                          .call({{"password", "smtp-pass"}}));
    EXPECT_TRUE(set.at(QStringLiteral("passwordSet")).toBool());
    succeed(client().documents().doc(QStringLiteral("companies/firmA/offer_archive_config/settings"))
                .set(craftedtest::archiveMailSettings(sink.port()), cloud::SetOptions::merge()));
    const cloud::MapValue stored = value(operatorStore().doc(QStringLiteral("companies/firmA/offer_archive_config/settings")).get()).data();
    EXPECT_EQ(stored.at(QStringLiteral("smtpPort")).toInteger(), qint64(sink.port()));

    const cloud::MapValue sent = value(client().functions().callable(OfferArchiveEmailFunctions::kSendOfferArchiveEmail)
                                           .call({{"offerId", "o1"}, {"pdf", cloud::Value::fromBytes(testsupport::onePagePdf())}, {"language", "en"}}));
    EXPECT_EQ(sent.at(QStringLiteral("status")).toString(), QStringLiteral("sent"));
    ASSERT_TRUE(waitUntil([&] { return sink.messages().size() == 1; }));
    EXPECT_TRUE(server->running()) << server->output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerWithoutDesktop, ::testing::Values(BackendMode::Server), modeName);
