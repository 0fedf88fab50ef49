#include "DesktopTestHelpers.h"
#include "TestDesktop.h"

#include "base/linux/AutostartEntry.h"
#include "base/linux/PrivateFolder.h"
#include "base/linux/SystemPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <gtest/gtest.h>
#include <optional>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// The program an Exec line starts, read back the way a desktop reads it: the text value's
// escapes first, then the double quotes and their backslashes.
QString execProgram(const QByteArray& entry)
{
    QString exec;
    for (const QString& line : QString::fromUtf8(entry).split(u'\n')) {
        if (line.startsWith(QStringLiteral("Exec=")))
            exec = line.mid(5);
    }
    // A path holding '%' is handed to env, which desktops find before they expand "%%".
    exec.remove(QRegularExpression(QStringLiteral("^/usr/bin/env ")));
    QString value;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size() && exec[i + 1] == u'\\')
            ++i;
        value += exec[i];
    }
    if (value.size() < 2 || value.front() != u'"' || value.back() != u'"')
        return QStringLiteral("<not quoted: %1>").arg(exec);
    QString program;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == u'\\')
            ++i;
        else if (value[i] == u'%')
            ++i;  // "%%" stands for one '%'
        program += value[i];
    }
    return program;
}

// Whether the desktop's own library (GLib, which most desktops start their autostart entries
// with) takes the entry: it looks for the program named first on the Exec line. Empty when the
// library is not installed.
std::optional<bool> glibAccepts(const QString& entry)
{
    void* gio = ::dlopen("libgio-2.0.so.0", RTLD_NOW);
    if (!gio)
        return std::nullopt;
    using Load = void* (*)(const char*);
    using Unref = void (*)(void*);
    const auto load = reinterpret_cast<Load>(::dlsym(gio, "g_desktop_app_info_new_from_filename"));
    const auto unref = reinterpret_cast<Unref>(::dlsym(gio, "g_object_unref"));
    if (!load || !unref)
        return std::nullopt;
    void* info = load(QFile::encodeName(entry).constData());
    if (info)
        unref(info);
    return info != nullptr;
}

// An autostart folder of the test's own and a program folder to name in the entry.
class Autostart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid() && program.isValid());
        desktop.setExecutablePath(program.path() + QStringLiteral("/tesourim"));
    }
    QString entry() const
    {
        return config.path() + QStringLiteral("/autostart/IniciarPrograma.desktop");
    }

    QTemporaryDir config;
    QTemporaryDir program;
    EnvironmentValue xdg{"XDG_CONFIG_HOME", config.path().toUtf8()};
    TestDesktop& desktop = TestDesktop::installed();
};

}  // namespace

TEST_F(Autostart, EntryNamesTheFixedExecutableInTheProgramFolder)
{
    // Whatever the running file is called, the entry starts "tesourim" beside it.
    desktop.setExecutablePath(program.path() + QStringLiteral("/Contas.exe"));
    EXPECT_FALSE(desktop.hasAutostart());
    ASSERT_TRUE(desktop.writeAutostart());
    EXPECT_TRUE(desktop.hasAutostart());
    const QByteArray text = readFile(entry());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nExec=\"" + QFile::encodeName(program.path()) + "/tesourim\"\n"))
        << text.toStdString();
    EXPECT_EQ(modeOf(entry()) & 0777, 0644u);
    // Nothing but the entry is left in the folder.
    EXPECT_EQ(QDir(QFileInfo(entry()).path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("IniciarPrograma.desktop")});
}

TEST_F(Autostart, PathsWithSpecialCharactersSurviveTheExecQuoting)
{
    const char* folders[] = {"Meus Programas",
                             "a\"b",
                             "cu$to",
                             "back\\slash",
                             "100%",
                             "crase`x",
                             "ação 'x' ; & | < > ~ # ( ) *"};
    for (const char* name : folders) {
        const QString folder = program.path() + u'/' + QString::fromUtf8(name);
        ASSERT_TRUE(QDir().mkpath(folder)) << name;
        writeFile(folder + QStringLiteral("/tesourim"), "#!/bin/sh\n");
        QFile::setPermissions(folder + QStringLiteral("/tesourim"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        desktop.setExecutablePath(folder + QStringLiteral("/tesourim"));
        ASSERT_TRUE(desktop.writeAutostart()) << name;
        EXPECT_EQ(execProgram(readFile(entry())), folder + QStringLiteral("/tesourim")) << name;
        if (const std::optional<bool> accepted = glibAccepts(entry())) {
            EXPECT_TRUE(*accepted) << name << readFile(entry()).toStdString();
        }
        // The desktop's own checker accepts the file.
        QProcess check;
        check.start(QStringLiteral("desktop-file-validate"), {entry()});
        if (check.waitForFinished(10000) && check.exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(check.exitCode(), 0) << name << check.readAllStandardOutput().toStdString();
        }
    }
}

TEST_F(Autostart, PathThatNoEntryCanHoldIsRefused)
{
    for (const char* name : {"linha\nnova", "tab\tx", "cr\rx"}) {
        desktop.setExecutablePath(program.path() + u'/' + QString::fromUtf8(name) + "/tesourim");
        EXPECT_FALSE(desktop.writeAutostart()) << name;
        EXPECT_FALSE(desktop.hasAutostart()) << name;
    }
    // A folder named in Latin-1: its bytes cannot be written in the entry's UTF-8 text.
    const BytesFolder latin1(QFile::encodeName(program.path()) +
                             "/Finan\xe7"
                             "as");
    ASSERT_TRUE(latin1.made());
    desktop.setExecutablePath(SystemPath::usable(latin1.path() + "/tesourim"));
    EXPECT_FALSE(desktop.writeAutostart());
    EXPECT_FALSE(desktop.hasAutostart());
}

TEST_F(Autostart, RewriteReplacesTheEntryWholeAndNeverFollowsAPlantedLink)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(entry()).path()));
    // A link planted under the entry's name, pointing at a file of the user.
    const QString victim = program.path() + QStringLiteral("/importante.txt");
    writeFile(victim, "dados do usuario\n");
    ASSERT_TRUE(QFile::link(victim, entry()));
    EXPECT_FALSE(desktop.hasAutostart());
    ASSERT_TRUE(desktop.writeAutostart());
    EXPECT_EQ(readFile(victim), QByteArray("dados do usuario\n"));
    EXPECT_TRUE(S_ISREG(modeOf(entry())));
    EXPECT_TRUE(desktop.hasAutostart());

    // An entry already there is replaced by a new file, not written over in place: a second
    // name of the old file keeps the old text.
    const QString oldName = config.path() + QStringLiteral("/antigo");
    ASSERT_EQ(
        ::link(QFile::encodeName(entry()).constData(), QFile::encodeName(oldName).constData()), 0);
    const QByteArray before = readFile(entry());
    desktop.setExecutablePath(program.path() + QStringLiteral("/outro/tesourim"));
    ASSERT_TRUE(desktop.writeAutostart());
    EXPECT_EQ(readFile(oldName), before);
    EXPECT_TRUE(readFile(entry()).contains("/outro/tesourim\""));
}

TEST_F(Autostart, RemovalAndFailures)
{
    // Removing takes the entry away; with none there, there is nothing left to remove either.
    ASSERT_TRUE(desktop.writeAutostart());
    EXPECT_TRUE(desktop.removeAutostart());
    EXPECT_FALSE(desktop.hasAutostart());
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_TRUE(desktop.removeAutostart());

    // Something that is not an entry under its name cannot be removed.
    ASSERT_TRUE(QDir().mkpath(entry() + QStringLiteral("/dentro")));
    EXPECT_FALSE(desktop.removeAutostart());
    EXPECT_FALSE(desktop.hasAutostart());
    ASSERT_TRUE(QDir(entry()).removeRecursively());

    // An autostart folder that cannot be made: the write fails and leaves nothing behind.
    ASSERT_TRUE(QDir(QFileInfo(entry()).path()).removeRecursively());
    writeFile(QFileInfo(entry()).path(), "um arquivo no lugar da pasta");
    EXPECT_FALSE(desktop.writeAutostart());
    EXPECT_FALSE(desktop.hasAutostart());
}

TEST(AutostartFolder, FollowsXdgConfigHomeOnlyWhenAbsolute)
{
    QTemporaryDir home;
    EnvironmentValue h("HOME", home.path().toUtf8());
    const struct {
        std::optional<QByteArray> config;
        QString folder;
    } cases[] = {
        {QByteArray("/srv/cfg"), QStringLiteral("/srv/cfg/autostart")},
        {std::nullopt, home.path() + QStringLiteral("/.config/autostart")},
        {QByteArray(""), home.path() + QStringLiteral("/.config/autostart")},
        {QByteArray("relativo/cfg"), home.path() + QStringLiteral("/.config/autostart")},
    };
    for (const auto& c : cases) {
        EnvironmentValue x("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(AutostartEntry::folder(), c.folder) << c.config.value_or("<unset>").constData();
        EXPECT_EQ(AutostartEntry::path(), c.folder + QStringLiteral("/IniciarPrograma.desktop"));
    }
}
