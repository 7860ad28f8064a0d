#include "plugins/file_picker/file_picker_plugin.h"
#include "plugins/url_launcher/url_launcher_plugin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Puts a stand-in for the desktop's `xdg-mime` first on PATH, answering `answer` to every query.
class DesktopDefaults {
public:
    explicit DesktopDefaults(const QByteArray &answer)
        : path_(qgetenv("PATH"))
    {
        QFile script(bin_.filePath(QStringLiteral("xdg-mime")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s' '" + answer + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin_.path()) + ':' + path_);
    }
    ~DesktopDefaults() { qputenv("PATH", path_); }

private:
    QTemporaryDir bin_;
    QByteArray path_;
};

// The desktop's opener starts, and counts as a success, even when no application takes the file's
// type: the launcher asks for the type's default application first and reports that it opened
// nothing, so the screen can say so.
TEST(UrlLauncherTest, AFileThatNoApplicationTakesIsNotReportedAsOpened)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("Offer 7.pdf"));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    {
        DesktopDefaults none("");
        EXPECT_FALSE(plugins::DesktopUrlLauncher::hasApplicationFor(pdf));
        plugins::DesktopUrlLauncher launcher;
        EXPECT_FALSE(launcher.launch(QUrl::fromLocalFile(pdf)));
    }
    DesktopDefaults viewer("org.example.viewer.desktop\n");
    EXPECT_TRUE(plugins::DesktopUrlLauncher::hasApplicationFor(pdf));
}

// The picture dialog opens in a folder that exists, with no name preselected: a home without a
// documents folder opened on home with "Documents" typed in as the file to choose.
TEST(FilePickerTest, TheDialogOpensInAFolderThatExistsWithNothingPreselected)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    const std::optional<QByteArray> savedConfig =
        qEnvironmentVariableIsSet("XDG_CONFIG_HOME") ? std::optional(qgetenv("XDG_CONFIG_HOME")) : std::nullopt;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    const QStringList pictures{QStringLiteral("png"), QStringLiteral(".JPG")};
    EXPECT_EQ(plugins::DialogFilePicker::startFolder(pictures), QDir(home.path()).absolutePath() + u'/');
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Pictures")));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    EXPECT_EQ(plugins::DialogFilePicker::startFolder(pictures), QDir(home.filePath(QStringLiteral("Pictures"))).absolutePath() + u'/');
    EXPECT_EQ(plugins::DialogFilePicker::startFolder({QStringLiteral("pdf")}),
              QDir(home.filePath(QStringLiteral("Documents"))).absolutePath() + u'/');
    qputenv("HOME", savedHome);
    if (savedConfig)
        qputenv("XDG_CONFIG_HOME", *savedConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
