#include "TempDatabase.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"
#include "storage/DataModule.h"
#include "storage/DeliveredDatabase.h"

#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace {

QString freshServerDatabase(QString* file)
{
    *file = newTestServerFile();
    const QString name = testServerPrefix() + *file;
    createDeliveredDatabase(name);
    return name;
}

}  // namespace

// Two copies of the program starting at the same moment on a delivered database on the server:
// each opens it and runs the schema step at once. Both come up, and what the step makes and
// seeds is there once. A clash between the two shows in some starts only, hence the rounds.
TEST(BootstrapOtherUsers, TwoCopiesStartingTogetherBothComeUpAndTheStepRunsOnce)
{
    if (qEnvironmentVariableIsEmpty("TESOURIM_TEST_SERVER"))
        GTEST_SKIP() << "no test server configured (TESOURIM_TEST_SERVER)";
    ASSERT_FALSE(testServerPrefix().isEmpty()) << "the test server does not answer on port 3050";
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        QString file;
        const QString name = freshServerDatabase(&file);
        std::array<QString, 2> errors;
        std::atomic<int> opened{0};
        auto start = [&](int copy) {
            DataModule dm(QStringLiteral("copy%1").arg(copy));
            try {
                dm.openDatabase(name);
            } catch (const DatabaseError& e) {
                errors[size_t(copy)] = QStringLiteral("open: ") + e.text();
            }
            // Both bootstraps begin together once both connections are up.
            opened.fetch_add(1);
            while (opened.load() < 2)
                std::this_thread::yield();
            if (!errors[size_t(copy)].isEmpty())
                return;
            try {
                dm.runBootstrap();
                dm.closeDatabase();
            } catch (const DatabaseError& e) {
                errors[size_t(copy)] = e.text();
            }
        };
        std::thread first(start, 0);
        std::thread second(start, 1);
        first.join();
        second.join();
        EXPECT_EQ(errors[0].toStdString(), "") << "round " << round;
        EXPECT_EQ(errors[1].toStdString(), "") << "round " << round;
        {
            Database db(QStringLiteral("check"));
            db.open(name);
            const QString made =
                db.selectValue(
                      "select (select count(*) from BANCO) || '/' || (select count(*) from "
                      "FORNECEDOR where CODIGO = 9999) || '/' || gen_id(GEN_BANCO_ID, 0) || '/' "
                      "|| (select count(*) from RDB$INDICES where RDB$INDEX_NAME in "
                      "('IX_TITULOS_BANCO', 'IX_TITULOS_ORIGEM', 'UX_EXTRATO_LINHA_CHAVE')) || "
                      "'/' || (select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = "
                      "'TITULOS_ABERTOS_MES') from RDB$DATABASE")
                    .toString();
            // Three accounts, the transfers' counterparty, the account counter, the indexes and
            // the open totals' trigger, each once.
            EXPECT_EQ(made.toStdString(), "3/1/4/3/1") << "round " << round;
        }
        QFile::remove(file);
        if (HasFailure())
            break;
    }
}
