// "Aplicar" on a database server whose connection is cut in the middle: nothing of the import is
// left on the server, and the user is told in Portuguese. The program reaches the shared test
// server through a forwarder of the test's own, and it is the forwarder that is cut, never the
// server.
#include "DatabaseFiles.h"
#include "ImportFixture.h"
#include "TempDatabase.h"

#include "accounts/import/ImportApply.h"
#include "storage/DeliveredDatabase.h"

#include <QFile>
#include <QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Forwards every connection made to a port of its own on 127.0.0.1 to the test server's port
// 3050, byte for byte, on a thread of its own (the program's calls block the test's thread).
// `cut` drops every forwarded connection and takes no new one, as a server gone away would.
class Forwarder {
public:
    Forwarder()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), size) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0 ||
            ::pipe(wake_) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~Forwarder()
    {
        stopping_ = true;
        cut();
        if (thread_.joinable())
            thread_.join();
        for (int fd : {listener_, wake_[0], wake_[1]})
            if (fd >= 0)
                ::close(fd);
    }

    int port() const { return port_; }

    // Returns once every forwarded connection is closed.
    void cut()
    {
        cut_ = true;
        if (wake_[1] >= 0 && ::write(wake_[1], "x", 1) < 0)
            return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (thread_.joinable() && !closed_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    static int connectToServer()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(3050);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    static bool sendAll(int fd, const char* data, ssize_t n)
    {
        while (n > 0) {
            const ssize_t sent = ::send(fd, data, size_t(n), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            n -= sent;
        }
        return true;
    }
    void closeAll()
    {
        for (const auto& [a, b] : pairs_)
            for (int fd : {a, b}) {
                ::shutdown(fd, SHUT_RDWR);
                ::close(fd);
            }
        pairs_.clear();
        closed_ = true;
    }
    void run()
    {
        while (!stopping_) {
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
            if (!cut_)
                fds.push_back({listener_, POLLIN, 0});
            const size_t first = fds.size();
            for (const auto& [client, server] : pairs_) {
                fds.push_back({client, POLLIN, 0});
                fds.push_back({server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[0].revents) {
                char c;
                (void)::read(wake_[0], &c, 1);
                if (cut_) {
                    closeAll();
                    continue;
                }
            }
            if (!cut_ && (fds[1].revents & POLLIN)) {
                const int client = ::accept(listener_, nullptr, nullptr);
                const int server = client >= 0 ? connectToServer() : -1;
                if (server >= 0)
                    pairs_.emplace_back(client, server);
                else if (client >= 0)
                    ::close(client);
            }
            std::vector<size_t> ended;
            for (size_t i = first; i < fds.size(); ++i) {
                if (!fds[i].revents)
                    continue;
                const size_t pair = (i - first) / 2;
                const bool fromClient = (i - first) % 2 == 0;
                const int to = fromClient ? pairs_[pair].second : pairs_[pair].first;
                char buffer[65536];
                const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
                if ((n <= 0 || !sendAll(to, buffer, n)) && (ended.empty() || ended.back() != pair))
                    ended.push_back(pair);  // both directions of a pair may end at once
            }
            for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
                ::close(pairs_[*it].first);
                ::close(pairs_[*it].second);
                pairs_.erase(pairs_.begin() + long(*it));
            }
        }
        closeAll();
    }

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> cut_{false}, closed_{false}, stopping_{false};
    std::vector<std::pair<int, int>> pairs_;  // client, server
};

}  // namespace

// The household and the statement of the import's tests.
struct Household : ImportFixture {
    using ImportFixture::household;
    using ImportFixture::options;
    using ImportFixture::statement;
};

class ImportApplyServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("TESOURIM_TEST_SERVER"))
            GTEST_SKIP() << "no test server configured (TESOURIM_TEST_SERVER)";
        prefix = testServerPrefix();
        ASSERT_FALSE(prefix.isEmpty()) << "the test server does not answer on port 3050";
    }
    void TearDown() override
    {
        for (const QString& f : files)
            QFile::remove(f);
    }

    static QStringList rows()
    {
        return QStringList{"insert into FORNECEDOR (CODIGO, NOME) values (2, 'Empresa XPTO')"} +
               Household::household();
    }

    // Opens the database (the local one when `name` is empty), reviews the statement as a user
    // leaves it (the late bill accepted, the PIX given to counterparty 2, the card purchase
    // ignored) and applies it, `afterWrite` told of each write.
    static ImportApply::Result reviewAndApply(const QString& name,
                                              const std::function<void(int)>& afterWrite)
    {
        DataModule dm;
        dm.openDatabase(name);
        Ledger ledger(dm);
        Accounts accounts(dm, ledger);
        ledger.selectMonth(SelectedMonth(12, 2026));
        ImportApply::Result result;
        ImportSession session(dm.IBDatabase);
        if (!ledger.reload() ||
            !session.readBytes(QStringLiteral("extrato_dez.ofx"), Household::statement(),
                               Household::options()) ||
            !session.prepare(5)) {
            result.message = QStringLiteral("not reviewed: ") + session.problem();
            return result;
        }
        ReviewModel& r = *session.review();
        auto rowOf = [&](const char* text) {
            for (int i = 0; i < r.rowCount(); ++i)
                if (r.row(i).line.text == QLatin1String(text))
                    return i;
            return -1;
        };
        r.acceptAndNext(rowOf("PAGTO BOLETO CEMIG"));
        r.setCounterparty(rowOf("PIX RECEBIDO JOAO SILVA"), 2);
        r.ignore(rowOf("COMPRA CARTAO LOJA"));
        ImportApply apply(dm, ledger, accounts);
        apply.afterWrite = afterWrite;
        result = apply.apply(r, session.source(), session.input());
        try {
            dm.closeDatabase();
        } catch (const std::exception&) {
            // The connection is gone.
        }
        return result;
    }

    // A database of the household on the server, bootstrapped; its file name.
    QString serverDatabase()
    {
        const QString file = newTestServerFile();
        files << file;
        createDeliveredDatabase(prefix + file);
        {
            DataModule seed;
            seed.openDatabase(prefix + file);
            seed.IBDatabase.transaction().start();
            seed.runBootstrap();
        }
        DatabaseFiles::run(prefix + file, rows());
        return file;
    }
    // Every row of the tables an import writes, as text.
    QString contents(const QString& file)
    {
        Database d(QStringLiteral("import-server-check"));
        d.open(prefix + file);
        d.transaction().start();
        QStringList out;
        for (const char* sql :
             {"select list(CODIGO || '|' || coalesce(EFETIVADO, '') || '|' || "
              "coalesce(VALOR_INTEGRALIZADO, '') || '|' || coalesce(BANCO, '') || '|' || "
              "coalesce(DATA_LIQUIDACAO, ''), ';') from (select * from TITULOS order by CODIGO)",
              "select count(*) from EXTRATO_IMPORTACAO", "select count(*) from EXTRATO_LINHA",
              "select count(*) from REGRA_TEXTO", "select count(*) from CONTA_EXTRATO",
              "select count(*) from DESFAZER", "select count(*) from DESFAZER_LINHA"})
            out << d.selectValue(QString::fromLatin1(sql)).toString();
        return out.join(QStringLiteral(" / "));
    }

    ScriptedPrompter prompter;
    QString prefix;
    QStringList files;
};

TEST_F(ImportApplyServerTest, AConnectionCutDuringTheApplyLeavesNothingAndSaysSo)
{
    // The writes of the whole apply, counted on a local copy of the same household.
    int writes = 0;
    {
        TempDatabase local;
        local.exec(rows());
        const ImportApply::Result r = reviewAndApply(QString(), [&](int n) { writes = n; });
        ASSERT_TRUE(r.applied) << r.message.toStdString();
        ASSERT_GT(writes, 3);
    }
    for (const int cutAt : {1, writes / 2, writes - 1}) {
        const QString file = serverDatabase();
        const QString before = contents(file);
        Forwarder forwarder;
        ASSERT_GT(forwarder.port(), 0);
        const ImportApply::Result result = reviewAndApply(
            QStringLiteral("127.0.0.1/%1:%2").arg(forwarder.port()).arg(file), [&](int n) {
                if (n == cutAt)
                    forwarder.cut();
            });
        EXPECT_FALSE(result.applied) << cutAt;
        EXPECT_TRUE(result.message.startsWith(
            QString::fromUtf8("Não foi possível aplicar a importação. Nada foi gravado.")))
            << cutAt << ": " << result.message.toStdString();
        // The server dropped the transaction of the lost connection: nothing of the import.
        EXPECT_EQ(contents(file).toStdString(), before.toStdString()) << cutAt;
    }
}
