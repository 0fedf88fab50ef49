#include "TestDesktop.h"

#include "base/linux/AutostartEntry.h"
#include "base/linux/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <gtest/gtest.h>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets an environment variable for as long as it lives (unset for std::nullopt), then puts the
// old value back.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, std::optional<QByteArray> value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvironmentValue()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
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
        desktop.setExecutablePath(folder + QStringLiteral("/tesourim"));
        ASSERT_TRUE(desktop.writeAutostart()) << name;
        EXPECT_EQ(execProgram(readFile(entry())), folder + QStringLiteral("/tesourim")) << name;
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

TEST(DesktopFolders, MarkerAndEngineLocksLiveInPrivateFolders)
{
    LinuxDesktop desktop;
    for (const QString& folder : {desktop.runtimeFolder(), desktop.engineLockFolder()}) {
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_TRUE(PrivateFolder::isPrivate(folder)) << folder.toStdString();
        EXPECT_EQ(modeOf(folder) & 0777, 0700u) << folder.toStdString();
    }
    const QString marker = desktop.markerPath(QStringLiteral("TfrmTeste"));
    EXPECT_TRUE(marker.startsWith(desktop.runtimeFolder() + u'/'));

    // The marker is held while its object lives, and no longer.
    EXPECT_FALSE(desktop.markerHeld(QStringLiteral("TfrmTeste")));
    {
        auto held = desktop.holdMarker(QStringLiteral("TfrmTeste"));
        ASSERT_TRUE(held);
        EXPECT_TRUE(desktop.markerHeld(QStringLiteral("TfrmTeste")));
        EXPECT_FALSE(desktop.markerHeld(QStringLiteral("TfrmOutro")));
    }
    EXPECT_FALSE(desktop.markerHeld(QStringLiteral("TfrmTeste")));
}

TEST(DesktopFolders, APlantedRuntimeFolderIsNotUsed)
{
    // Without a session runtime folder the markers go to a predictable name in the temporary
    // folder, which somebody else may have made first.
    QTemporaryDir tmp;
    QTemporaryDir home;
    EnvironmentValue t("TMPDIR", tmp.path().toUtf8());
    EnvironmentValue h("HOME", home.path().toUtf8());
    EnvironmentValue r("XDG_RUNTIME_DIR", std::nullopt);
    LinuxDesktop desktop;
    const QString predictable = tmp.path() + QStringLiteral("/tesourim-runtime-%1").arg(::getuid());
    const QString fallback = home.path() + QStringLiteral("/.cache/tesourim-runtime");
    EXPECT_EQ(desktop.runtimeFolder(), predictable);

    const QString elsewhere = tmp.path() + QStringLiteral("/alheia");
    ASSERT_EQ(::mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"open to everybody",
         [&] {
             ::mkdir(QFile::encodeName(predictable).constData(), 0700);
             ::chmod(QFile::encodeName(predictable).constData(), 0777);
         }},
        {"a link to another folder", [&] { QFile::link(elsewhere, predictable); }},
        {"a file", [&] { writeFile(predictable, "x"); }},
    };
    for (const auto& c : cases) {
        QFile::remove(predictable);
        QDir(predictable).removeRecursively();
        c.plant();
        EXPECT_EQ(desktop.runtimeFolder(), fallback) << c.name;
        EXPECT_TRUE(desktop.markerPath(QStringLiteral("TfrmTeste")).startsWith(fallback + u'/'))
            << c.name;
    }

    // Made first, closed to everybody else, by another local user (only root can stage that).
    if (::geteuid() == 0) {
        QFile::remove(predictable);
        QDir(predictable).removeRecursively();
        ASSERT_EQ(::mkdir(QFile::encodeName(predictable).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(predictable).constData(), 65534, 65534), 0);
        EXPECT_EQ(desktop.runtimeFolder(), fallback);
        EXPECT_FALSE(desktop.markerHeld(QStringLiteral("TfrmTeste")));
        const auto marker = desktop.holdMarker(QStringLiteral("TfrmTeste"));
        EXPECT_TRUE(marker);
        EXPECT_TRUE(desktop.markerHeld(QStringLiteral("TfrmTeste")));
    }

    // A session runtime folder is used only when it is private too.
    const QString session = tmp.path() + QStringLiteral("/sessao");
    ASSERT_EQ(::mkdir(QFile::encodeName(session).constData(), 0700), 0);
    {
        EnvironmentValue s("XDG_RUNTIME_DIR", session.toUtf8());
        EXPECT_EQ(desktop.runtimeFolder(), session);
        ::chmod(QFile::encodeName(session).constData(), 0755);
        EXPECT_EQ(desktop.runtimeFolder(), fallback);
    }
}

TEST(DesktopTermination, SignalsReachTheHandlerOnTheInterfaceThread)
{
    LinuxDesktop desktop;
    LinuxDesktop::blockTerminationSignals();
    QList<int> calls;
    int step = 0;
    desktop.watchTermination([&] { calls.append(step); });
    for (int s : {SIGTERM, SIGINT, SIGHUP}) {
        ++step;
        // Sent to this thread only: the engine's threads do not block the signals here.
        ASSERT_EQ(::raise(s), 0);
        for (int i = 0; i < 100 && calls.size() < step; ++i)
            QTest::qWait(10);
        EXPECT_EQ(calls.size(), step) << s;
    }
    EXPECT_EQ(calls, (QList<int>{1, 2, 3}));
    desktop.watchTermination({});
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, s);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

TEST(DesktopLaunch, LaunchedProgramsGetTheSignalsUnblocked)
{
    QTemporaryDir dir;
    const QString out = dir.path() + "/mask";
    LinuxDesktop desktop;
    LinuxDesktop::blockTerminationSignals();
    ASSERT_TRUE(desktop.launch(
        "/bin/sh",
        {"-c", "grep SigBlk /proc/self/status > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"", "sh", out}));
    for (int i = 0; i < 100 && !QFile::exists(out); ++i)
        QTest::qWait(50);
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, s);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const quint64 mask =
        QString::fromLatin1(f.readAll()).section(':', 1).trimmed().toULongLong(nullptr, 16);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EQ(mask & (1ull << (s - 1)), 0u) << s;
}

TEST(DesktopLaunch, AddressesAndFilesGoToTheDesktopsOpener)
{
    TestDesktop& desktop = TestDesktop::installed();
    const QUrl mail = QUrl::fromEncoded("mailto:a@b.example?Subject=%20Erro%20&body=x%26y");
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/Meus Arquivos/contas.xlsx"));
    const struct {
        QUrl url;
        bool opens;
        QStringList command;
    } cases[] = {
        {mail, true, {"xdg-open", "mailto:a@b.example?Subject=%20Erro%20&body=x%26y"}},
        {file, true, {"xdg-open", "/tmp/Meus Arquivos/contas.xlsx"}},
        {QUrl(), false, {}},
    };
    for (const auto& c : cases) {
        desktop.launched.clear();
        // The platform's own mapping of an address to a program, started through the recorder.
        EXPECT_EQ(desktop.LinuxDesktop::openUrl(c.url), c.opens) << c.url.toString().toStdString();
        EXPECT_EQ(desktop.launched,
                  c.command.isEmpty() ? QList<QStringList>{} : QList<QStringList>{c.command});
    }
}
