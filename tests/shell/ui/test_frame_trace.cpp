/*
 * Checks the trace that FrameTrace::installIfAsked writes to the file named by
 * TESOURIM_FRAME_TRACE. The fixture builds the main window over a temporary database, installs the
 * trace, shows the window, steps the ledger one month and returns the file's lines. One test
 * checks the lines' kinds, order and clock; the other checks that nothing is written while the
 * variable is unset.
 */
#include "ScriptedPrompter.h"
#include "TempDatabase.h"

#include "shell/Core.h"
#include "shell/ui/FrameTrace.h"
#include "shell/ui/TfrmPrincipalTesourim.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

class FrameTraceTest : public ::testing::Test {
protected:
    // Unsetting in the destructor keeps a set variable from reaching later tests in the same
    // process.
    ~FrameTraceTest() override { qunsetenv("TESOURIM_FRAME_TRACE"); }

    // The trace's lines after the window is shown and a month step has run.
    QList<QByteArray> traceOfAMonthStep()
    {
        Core core;
        TfrmPrincipalTesourim w(core);
        EXPECT_TRUE(w.FormCreate());
        FrameTrace::installIfAsked(w, core.ledger);
        w.resize(1000, 700);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        QApplication::processEvents();
        core.ledger.stepMonth(1);
        QApplication::processEvents();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll().split('\n');
    }

    TempDatabase db;
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    // This is initialised after dir, which is declared before it.
    const QString path = dir.path() + QStringLiteral("/trace");
};

TEST_F(FrameTraceTest, TellsFramesPlacesAndTheLedgersWorkInOrder)
{
    qputenv("TESOURIM_FRAME_TRACE", QFile::encodeName(path));
    const QList<QByteArray> lines = traceOfAMonthStep();
    QStringList kinds;
    qint64 previous = 0;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        // Skips the empty piece after the last newline.
        if (words.size() < 2)
            continue;
        // place lines have four words, the last two positive numbers; other lines carry a clock in
        // their second word.
        if (words[0] == "place") {
            ASSERT_EQ(words.size(), 4) << line.constData();
            EXPECT_GT(words[2].toInt(), 0);
            EXPECT_GT(words[3].toInt(), 0);
        } else {
            // One clock for every line, never going back.
            EXPECT_GE(words[1].toLongLong(), previous) << line.constData();
            previous = words[1].toLongLong();
        }
        // Runs of frames count once.
        const QString kind =
            QString::fromLatin1(words[0] == "place" ? words[0] + ' ' + words[1] : words[0]);
        if (kinds.isEmpty() || kinds.last() != kind)
            kinds << kind;
    }
    EXPECT_EQ(kinds, QStringList({"place showAll", "place monthBack", "place monthForward", "frame",
                                  "reloaded", "balance", "frame"}));
}

TEST_F(FrameTraceTest, WritesNothingUnlessAsked)
{
    qunsetenv("TESOURIM_FRAME_TRACE");
    EXPECT_TRUE(traceOfAMonthStep().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}
