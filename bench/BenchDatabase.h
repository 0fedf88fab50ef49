#pragma once
// The benchmarks' database: 100,000 generated entries in a folder of their own in /tmp, made once
// and kept for later runs; benchmarks that write work on a scratch copy of it.
#include "storage/Database.h"
#include "tools/GeradorDados.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <cstdio>
#include <unistd.h>

namespace BenchDatabase {

constexpr int kEntries = 100000;
// The generated entries run up to this day; the benchmarks' month is the one before it.
inline QDate today()
{
    return QDate(2024, 6, 15);
}

inline QString pristine()
{
    const QString folder = QStringLiteral("/tmp/tesourim-bench-%1").arg(::getuid());
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/DIVIDAS.GDB");
    if (QFile::exists(path)) {
        bool ready = false;
        {
            Database db(QStringLiteral("bench-check"));
            db.open(path);
            QSqlQuery q(db.connection());
            ready = q.exec(QStringLiteral("select count(*) from TITULOS")) && q.next() &&
                    q.value(0).toInt() == kEntries;
        }
        if (ready)
            return path;
        QFile::remove(path);
    }
    std::fprintf(stderr, "gerando %d lançamentos em %s...\n", kEntries, qPrintable(path));
    GeradorDados::prepararBanco(path);
    Database db(QStringLiteral("bench-fill"));
    db.open(path);
    GeradorDados::gerar(db, kEntries, 1500, today());
    db.close();
    return path;
}

// A copy of the pristine database for a benchmark that writes; `folder` becomes the program
// folder of the copy.
inline QString scratchCopy(const QString& folder)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/DIVIDAS.GDB");
    QFile::remove(path);
    QFile::copy(pristine(), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

}  // namespace BenchDatabase
