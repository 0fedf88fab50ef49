// bare_statements <database>
// The bare side of the end-to-end benchmark: the ledger's statements run through Qt SQL over the
// program's own connection settings, every column of every row fetched, nothing kept. Reads one
// command a line from its input and answers each with "<milliseconds> <rows> <stamp>", the stamp
// in CLOCK_MONOTONIC nanoseconds at the answer:
//     month <year> <month>   the ledger's statement for the month and the balance summary
//     all                    the ledger's statement for every entry ("Mostrar Tudo")
#include "BenchDatabase.h"

#include "base/DatabaseError.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    Database::prepareEngineEnvironment();
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: bare_statements <banco>\n");
        return 2;
    }
    TestDesktop::installed();
    DataModule dm;
    try {
        dm.openDatabase(QString::fromLocal8Bit(argv[1]));
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "erro: %s\n", qPrintable(e.text()));
        return 1;
    }
    const QString everything = ledgerStatement(QString()).join(QLatin1Char('\n'));
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        QElapsedTimer timer;
        timer.start();
        qint64 rows = -1;
        if (command == "month") {
            int year = 0, month = 0;
            if (words >> year >> month)
                rows = BenchDatabase::bareMonthStep(dm, SelectedMonth(month, year));
        } else if (command == "all") {
            rows = BenchDatabase::fetchAll(dm.IBDatabase, everything);
        }
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%.3f %lld %lld\n", timer.nsecsElapsed() / 1e6, static_cast<long long>(rows),
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
    }
    dm.closeDatabase();
    return 0;
}
