// gerar_dados <arquivo> [quantidade]
// Fills a Tesourim database file with realistic data: counterparties, accounts, standard entries
// with instalment plans and `quantidade` entries (100000 when omitted) over several years. A
// missing file is created as delivered and brought up to date first.
#include "tools/GeradorDados.h"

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
    int quantidade = 100000;
    if (args.size() == 3) {
        bool ok = false;
        quantidade = args.at(2).toInt(&ok);
        if (!ok || quantidade < 0) {
            std::fprintf(stderr, "quantidade inválida: %s\n", qPrintable(args.at(2)));
            return 2;
        }
    }
    try {
        QElapsedTimer t;
        t.start();
        GeradorDados::prepararBanco(path);
        Database db(QStringLiteral("gerar_dados"));
        db.open(path);
        const GeradorDados::Resumo r = GeradorDados::gerar(db, quantidade);
        db.close();
        std::printf(
            "%s: %d lançamentos, %d fornecedores, %d contas, %d lançamentos fixos "
            "(%.1f s)\n",
            qPrintable(path), r.lancamentos, r.fornecedores, r.contas, r.fixos,
            t.elapsed() / 1000.0);
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "erro: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
