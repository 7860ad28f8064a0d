/*
 * Exercises writing PDFs into a private folder, cleaning their names and handing them to the
 * platform's URL launcher. The fixture points the service's static directories at a temporary root
 * and serves a recording launcher under the launcher channel, so opened paths can be compared
 * without starting an application. Directories and channel are process-wide, so teardown resets
 * both before the next test. The opening tests write a document first, pass the returned path to
 * openOnComputer, and then look at the recorded paths and the bytes on disk.
 */
#include "common/pdf/local_pdf_file_exception.h"
#include "common/pdf/local_pdf_file_service.h"
#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/url_launcher_channel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace common;

namespace {

// A file that cannot be opened reads as empty bytes, so a comparison with non-empty content also
// fails when the file is missing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE only compiles in a function returning void, and its failure leaves this helper, not
// the calling test. The QFile destructor flushes and closes, so the bytes are on disk once the
// helper returns.
void writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Records the local path of each URL and answers with succeed, so a test can act out a system
// where no application takes the file.
class OpeningLauncher : public plugins::UrlLauncherChannel {
public:
    bool canLaunch(const QUrl &) const override { return true; }
    bool launch(const QUrl &url) override
    {
        opened << url.toLocalFile();
        return succeed;
    }
    QStringList opened;
    bool succeed = true;
};

class LocalPdfFileServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        privateDir_ = root_.path() + "/cache/pdf";
        downloads_ = root_.path() + "/Downloads";
        LocalPdfFileService::setDirectoriesForTesting(privateDir_, downloads_);
        // The fixture keeps its own shared pointer to the launcher, which lets a test read opened
        // and flip succeed while the registry serves the same object.
        engine::ChannelRegistry::instance().serve<plugins::UrlLauncherChannel>(
            plugins::channels::kUrlLauncher, launcher_);
    }
    void TearDown() override
    {
        // root_ is deleted together with the fixture, so the service must stop pointing into it
        // here.
        LocalPdfFileService::setDirectoriesForTesting({}, {});
        engine::ChannelRegistry::instance().withdraw(plugins::channels::kUrlLauncher);
    }

    // Each test gets a new fixture and therefore an empty tree; QTemporaryDir removes it on
    // destruction.
    QTemporaryDir root_;
    QString privateDir_;
    QString downloads_;
    std::shared_ptr<OpeningLauncher> launcher_ = std::make_shared<OpeningLauncher>();
};

TEST_F(LocalPdfFileServiceTest, WritesIntoAnOwnerOnlyFolderWithoutLeftovers)
{
    const QString path = LocalPdfFileService::writeDocument("offer 12.pdf", "%PDF-1 first");
    EXPECT_EQ(path, QDir(privateDir_).absoluteFilePath("offer 12.pdf"));
    EXPECT_EQ(readAll(path), "%PDF-1 first");
    // Masking with all six bits gives a non-zero value if even one is set, so EXPECT_FALSE demands
    // that group and others have no access at all.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                      | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_FALSE(QFileInfo(privateDir_).permissions() & others);
    // Without the execute bit the owner could not reach the files inside the folder.
    EXPECT_TRUE(QFileInfo(privateDir_).permissions() & QFile::ExeOwner);
    EXPECT_FALSE(QFileInfo(path).permissions() & others);

    // Writing again replaces the content in one step and leaves no temporary file behind.
    LocalPdfFileService::writeDocument("offer 12.pdf", "%PDF-1 second");
    EXPECT_EQ(readAll(path), "%PDF-1 second");
    // QDir::Hidden makes a leftover with a leading dot show up in the list too.
    EXPECT_EQ(QDir(privateDir_).entryList(QDir::Files | QDir::Hidden), QStringList{"offer 12.pdf"});
}

TEST_F(LocalPdfFileServiceTest, NeverFollowsAPlantedLink)
{
    // The folder has to exist before the link can be placed in it, ahead of the first write.
    LocalPdfFileService::ensureTemporaryDirectory();
    const QString victim = root_.path() + "/victim.txt";
    writePlain(victim, "keep me");
    const QString target = privateDir_ + "/order.pdf";
    ASSERT_TRUE(QFile::link(victim, target));

    LocalPdfFileService::writeDocument("order.pdf", "%PDF generated");
    // Writing through the link would have put the PDF bytes into victim.txt; instead the link
    // itself must have been replaced by a regular file.
    EXPECT_EQ(readAll(victim), "keep me");
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(readAll(target), "%PDF generated");

    // A folder that is itself a link is refused rather than written through.
    const QString elsewhere = root_.path() + "/elsewhere";
    QDir().mkpath(elsewhere);
    const QString linkedFolder = root_.path() + "/linked";
    ASSERT_TRUE(QFile::link(elsewhere, linkedFolder));
    LocalPdfFileService::setDirectoriesForTesting(linkedFolder, downloads_);
    EXPECT_THROW(LocalPdfFileService::writeDocument("x.pdf", "%PDF"), LocalPdfFileException);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST(LocalPdfFileName, StripsControlsAndSeparatorsAndCapsAt255BytesKeepingPdf)
{
    // Separators become underscores while control characters are dropped, so "../../etc/passwd"
    // turns into ".._.._etc_passwd" plus the extension. An existing extension is lowercased, not
    // doubled, and a name with nothing usable left falls back to "document".
    const QList<QPair<QString, QString>> cases = {
        {"Offer 7.pdf", "Offer 7.pdf"},
        {QString("Ofr\n\t\x07X") + QChar(0x85) + QChar(0x7F) + ".pdf", "OfrX.pdf"},
        {"../../etc/passwd", ".._.._etc_passwd.pdf"},
        {"a\\b", "a_b.pdf"},
        {"Work order", "Work order.pdf"},
        {"Report.PDF", "Report.pdf"},
        {"", "document.pdf"},
        {"..", "document.pdf"},
        {" \r\n.pdf", "document.pdf"},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(LocalPdfFileService::sanitizeFileName(input), expected) << input.toStdString();

    // 300 letters and ".pdf" would take 304 bytes; the cut falls on the stem, leaving 251 letters
    // and the 4-byte extension.
    const QString longAscii = LocalPdfFileService::sanitizeFileName(QString(300, 'a'));
    EXPECT_EQ(longAscii.toUtf8().size(), 255);
    EXPECT_TRUE(longAscii.endsWith(".pdf"));

    // Multi-byte letters and emoji are cut whole, never in the middle of a character.
    for (const QString &unit : {QString(QChar(0x00E7)), QString::fromUtf8("\xF0\x9F\x93\x84")}) {
        // The stem has 251 bytes to fill. That holds at most 125 two-byte letters, 254 bytes with
        // the extension, or 62 four-byte emoji, 252 bytes, hence the bounds of more than 250 and
        // at most 255.
        const QString name = LocalPdfFileService::sanitizeFileName(unit.repeated(200) + ".pdf");
        EXPECT_LE(name.toUtf8().size(), 255);
        EXPECT_GT(name.toUtf8().size(), 250);
        EXPECT_TRUE(name.endsWith(".pdf"));
        // Half a surrogate pair would not survive the round trip through UTF-8.
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);
        // Splitting the stem at the unit leaves a piece only if something other than whole units
        // remains.
        EXPECT_TRUE(name.chopped(4).split(unit, Qt::SkipEmptyParts).isEmpty());
    }
}

TEST_F(LocalPdfFileServiceTest, OpeningOnTheComputerAlwaysOpensTheContentJustWritten)
{
    QDir().mkpath(downloads_);
    const QString stale = downloads_ + "/Offer 7.pdf";
    writePlain(stale, "%PDF an older offer");

    const QString source = LocalPdfFileService::writeDocument("Offer 7.pdf", "%PDF fresh");
    LocalPdfFileService::openOnComputer("Offer 7.pdf", source);
    ASSERT_EQ(launcher_->opened, QStringList{QDir(downloads_).absoluteFilePath("Offer 7.pdf")});
    EXPECT_EQ(readAll(stale), "%PDF fresh");

    // Regenerated and opened again: the new bytes, not the copy made the first time.
    LocalPdfFileService::writeDocument("Offer 7.pdf", "%PDF regenerated");
    // source is still valid: the same name gives the same path in the private folder, now holding
    // the new bytes.
    LocalPdfFileService::openOnComputer("Offer 7.pdf", source);
    EXPECT_EQ(readAll(stale), "%PDF regenerated");

    // A file already in Downloads under its own name is opened without copying.
    LocalPdfFileService::openOnComputer("Offer 7.pdf", stale);
    EXPECT_EQ(launcher_->opened.last(), QDir(downloads_).absoluteFilePath("Offer 7.pdf"));
}

TEST_F(LocalPdfFileServiceTest, CopyProblemsOpenTheSourceAndOpeningProblemsThrow)
{
    const QString source = LocalPdfFileService::writeDocument("a.pdf", "%PDF");
    // Downloads is a plain file: no copy can be made there.
    writePlain(downloads_, "not a folder");
    LocalPdfFileService::openOnComputer("a.pdf", source);
    // The failed copy raises nothing; the launcher simply receives the private path.
    EXPECT_EQ(launcher_->opened, QStringList{source});

    // No application takes the file: the failure names where the PDF was saved.
    launcher_->succeed = false;
    try {
        LocalPdfFileService::openOnComputer("a.pdf", source);
        ADD_FAILURE() << "an unopened PDF passed as opened";
    } catch (const LocalPdfNoViewerException &e) {
        EXPECT_EQ(e.savedPath(), source);
    }
    // With no launcher served the error is of another type than for a launcher that declines, so
    // callers can tell the two apart.
    engine::ChannelRegistry::instance().withdraw(plugins::channels::kUrlLauncher);
    EXPECT_THROW(LocalPdfFileService::openOnComputer("a.pdf", source), engine::MissingPluginException);
}

} // namespace
