// gerar_dados <arquivo> [quantidade]
// Fills a Tesourim database file with realistic data: counterparties, accounts, standard entries
// with instalment plans and `quantidade` entries (100000 when omitted) over several years. A
// missing file is created as delivered and brought up to date first.
#include "tools/DataGenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3 || args.at(1).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "uso: gerar_dados <arquivo> [quantidade]\n");
        return 2;
    }
    const QString path = QFileInfo(args.at(1)).absoluteFilePath();
    int entryCount = 100000;
    if (args.size() == 3) {
        bool ok = false;
        entryCount = args.at(2).toInt(&ok);
        if (!ok || entryCount < 0) {
            std::fprintf(stderr, "quantidade inválida: %s\n", qPrintable(args.at(2)));
            return 2;
        }
    }
    try {
        QElapsedTimer t;
        t.start();
        DataGenerator::prepareDatabase(path);
        Database db(QStringLiteral("gerar_dados"));
        db.open(path);
        const DataGenerator::Summary r = DataGenerator::generate(db, entryCount);
        db.close();
        std::printf(
            "%s: %d lançamentos, %d fornecedores, %d contas, %d lançamentos fixos "
            "(%.1f s)\n",
            qPrintable(path), r.entries, r.counterparties, r.accounts, r.standardEntries,
            t.elapsed() / 1000.0);
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "erro: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
