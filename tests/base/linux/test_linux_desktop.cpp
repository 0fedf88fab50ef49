/*
 * Checks the Linux desktop's folders and launches. The runtime and engine-lock folders must be
 * private, and markers live inside the runtime folder, held only while their holder object exists.
 * A planted or non-private candidate folder sends the runtime folder to a fallback under the home
 * cache. Launched programs must get the termination signals unblocked, addresses and files go to
 * xdg-open, and the opener's exit status reaches a callback after the opener ends.
 */
#include "DesktopTestHelpers.h"
#include "TestDesktop.h"

#include "base/linux/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(DesktopFolders, MarkerAndEngineLocksLiveInPrivateFolders)
{
    LinuxDesktop desktop;
    // Masking with 0777 keeps only the permission bits, so other mode bits cannot spoil the
    // comparison with 0700.
    for (const QString& folder : {desktop.runtimeFolder(), desktop.engineLockFolder()}) {
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_TRUE(PrivateFolder::isPrivate(folder)) << folder.toStdString();
        EXPECT_EQ(modeOf(folder) & 0777, 0700u) << folder.toStdString();
    }
    const QString marker = desktop.markerPath(QStringLiteral("TfrmTeste"));
    // The '/' after the folder keeps a sibling whose name merely starts the same way from passing.
    EXPECT_TRUE(marker.startsWith(desktop.runtimeFolder() + u'/'));

    // The marker is held while its object lives, and no longer.
    EXPECT_FALSE(desktop.markerHeld(QStringLiteral("TfrmTeste")));
    {
        // The returned object's lifetime is the hold, and it tests true when the hold was taken.
        auto held = desktop.holdMarker(QStringLiteral("TfrmTeste"));
        ASSERT_TRUE(held);
        EXPECT_TRUE(desktop.markerHeld(QStringLiteral("TfrmTeste")));
        // Holding one marker name does not mark another.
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
    // TMPDIR and HOME point at fresh folders and XDG_RUNTIME_DIR is given no value, so both
    // candidate folders below come from known paths.
    EnvironmentValue t("TMPDIR", tmp.path().toUtf8());
    EnvironmentValue h("HOME", home.path().toUtf8());
    EnvironmentValue r("XDG_RUNTIME_DIR", std::nullopt);
    LinuxDesktop desktop;
    // Built with the real user id so it matches what the desktop computes; for example, uid 1000
    // gives tesourim-runtime-1000.
    const QString predictable = tmp.path() + QStringLiteral("/tesourim-runtime-%1").arg(::getuid());
    const QString fallback = home.path() + QStringLiteral("/.cache/tesourim-runtime");
    // Nothing is planted yet, so the predictable name is accepted.
    EXPECT_EQ(desktop.runtimeFolder(), predictable);

    const QString elsewhere = tmp.path() + QStringLiteral("/alheia");
    // The link case points at this folder; it is private and owned by the test, so the link must
    // be refused for being a link.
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
    // Each case first clears whatever the previous one planted, whether a file, a link or a
    // folder, before planting its own.
    for (const auto& c : cases) {
        QFile::remove(predictable);
        QDir(predictable).removeRecursively();
        c.plant();
        // The same desktop object answers differently after planting, so the folder is checked on
        // each call and not fixed at construction.
        EXPECT_EQ(desktop.runtimeFolder(), fallback) << c.name;
        // Markers follow the fallback too, not only the folder name.
        EXPECT_TRUE(desktop.markerPath(QStringLiteral("TfrmTeste")).startsWith(fallback + u'/'))
            << c.name;
    }

    // Made first, closed to everybody else, by another local user (only root can stage that).
    if (::geteuid() == 0) {
        QFile::remove(predictable);
        QDir(predictable).removeRecursively();
        ASSERT_EQ(::mkdir(QFile::encodeName(predictable).constData(), 0700), 0);
        // Another owner's folder still has mode 0700, so only its ownership tells it apart.
        ASSERT_EQ(::chown(QFile::encodeName(predictable).constData(), 65534, 65534), 0);
        EXPECT_EQ(desktop.runtimeFolder(), fallback);
        // No marker is seen there, and a hold can still be taken.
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
        // A session folder with mode 0700 is used as it is.
        EXPECT_EQ(desktop.runtimeFolder(), session);
        ::chmod(QFile::encodeName(session).constData(), 0755);
        // Opened to 0755, the same folder is passed over for the fallback.
        EXPECT_EQ(desktop.runtimeFolder(), fallback);
    }
}

TEST(DesktopLaunch, LaunchedProgramsGetTheSignalsUnblocked)
{
    QTemporaryDir dir;
    const QString out = dir.path() + "/mask";
    LinuxDesktop desktop;
    // Blocking first means a launched child would inherit the blocked mask across fork and exec
    // unless launch clears it.
    LinuxDesktop::blockTerminationSignals();
    // The shell writes its own SigBlk line to a temporary name and renames it, so the file appears
    // only when complete and the polling never reads half of it.
    ASSERT_TRUE(desktop.launch(
        "/bin/sh",
        {"-c", "grep SigBlk /proc/self/status > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"", "sh", out}));
    // Polls up to 100 times at 50 ms, about five seconds, for the file.
    for (int i = 0; i < 100 && !QFile::exists(out); ++i)
        QTest::qWait(50);
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, s);
    // Unblocks the three signals again so the rest of the test process runs with them unblocked.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // SigBlk holds a hex mask after the colon, and signal s is bit s-1; SIGTERM, 15, is bit 14, or
    // 0x4000.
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
        // Clearing launched first means the comparison sees only this call's commands. The
        // qualified call below skips any override of openUrl in the test desktop and runs
        // LinuxDesktop's own mapping.
        desktop.launched.clear();
        // The platform's own mapping of an address to a program, started through the recorder.
        EXPECT_EQ(desktop.LinuxDesktop::openUrl(c.url), c.opens) << c.url.toString().toStdString();
        // The mailto address goes out in its encoded form with its escapes kept, and the file goes
        // out as a plain local path with its space. An empty address opens nothing and launches
        // nothing.
        EXPECT_EQ(desktop.launched,
                  c.command.isEmpty() ? QList<QStringList>{} : QList<QStringList>{c.command});
    }
}

TEST(DesktopLaunch, OpenerFailureIsToldAfterItEnds)
{
    // xdg-open stands in for the desktop's opener: one that fails, one that opens.
    QTemporaryDir bin;
    const QString opener = bin.filePath(QStringLiteral("xdg-open"));
    // The temporary folder comes first in PATH, so its xdg-open script is found before any
    // installed one.
    EnvironmentValue path("PATH", bin.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    LinuxDesktop desktop;
    for (const int exitStatus : {4, 0}) {
        // The script is rewritten for each exit status, 4 and then 0.
        writeFile(opener,
                  QByteArrayLiteral("#!/bin/sh\nexit ") + QByteArray::number(exitStatus) + '\n');
        ASSERT_EQ(::chmod(QFile::encodeName(opener).constData(), 0755), 0);
        std::optional<bool> opened;
        EXPECT_TRUE(desktop.openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/planilha.xlsx")),
                                    [&](bool o) { opened = o; }));
        // openUrl returns once the opener starts, and the outcome arrives later through the
        // callback, so the test waits up to five seconds for it.
        QTRY_VERIFY_WITH_TIMEOUT(opened.has_value(), 5000);
        // Only exit status 0 counts as opened.
        EXPECT_EQ(*opened, exitStatus == 0);
    }
    // An opener that cannot start is told at once.
    QFile::remove(opener);
    // PATH now holds only the emptied folder, so no opener can be found.
    EnvironmentValue nowhere("PATH", bin.path().toLocal8Bit());
    std::optional<bool> opened;
    EXPECT_FALSE(desktop.openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/planilha.xlsx")),
                                 [&](bool o) { opened = o; }));
    // There is no wait here: when the start fails, the callback has already run with false before
    // openUrl returns.
    ASSERT_TRUE(opened.has_value());
    EXPECT_FALSE(*opened);
}
