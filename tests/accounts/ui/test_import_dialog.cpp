// The review of a bank statement driven by the keyboard alone: Enter accepts and goes on, N and a
// counterparty typed for a new entry, I ignores, Ctrl+Enter applies.
#include "../import/ImportFixture.h"
#include "../import/StatementDump.h"
#include "WidgetByName.h"

#include "accounts/ui/ImportDialog.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class ImportDialogTest : public ImportFixture {};

TEST_F(ImportDialogTest, KeyboardReviewAppliesTheStatement)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("extrato_dez.ofx"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(statement());
    }
    ImportDialog dialog(*dm, *accounts);
    ASSERT_TRUE(dialog.openFile(path));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* grid = widget<QTableView>(dialog, "grdLinhas");
    auto* attention = widget<QToolButton>(dialog, "btnAtencao");
    EXPECT_EQ(widget<QLabel>(dialog, "lblTitulo")->text().toStdString(),
              std::string("Importar extrato — Itaú (ag. 1234, conta 56789-0) — "
                          "extrato_dez.ofx (OFX 1.02, UTF-8)"));
    // Opens on the rows that need attention: the late bill, the PIX, the card purchase.
    EXPECT_TRUE(attention->isChecked());
    EXPECT_EQ(attention->text().toStdString(), std::string("Precisa de atenção 3"));
    EXPECT_EQ(
        grid->currentIndex().sibling(grid->currentIndex().row(), 2).data().toString().toStdString(),
        std::string("PAGTO BOLETO CEMIG"));

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);  // accept the late bill, on to the PIX
    EXPECT_EQ(
        grid->currentIndex().sibling(grid->currentIndex().row(), 2).data().toString().toStdString(),
        std::string("PIX RECEBIDO JOAO SILVA"));
    QTest::keyClick(grid, Qt::Key_N);  // a new entry: its counterparty is asked for
    auto* who = widget<QComboBox>(dialog, "cbFornecedor");
    EXPECT_TRUE(who->hasFocus());
    QTest::keyClicks(who->lineEdit(), QStringLiteral("Empresa"));
    QTest::keyClick(who->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(attention->text().toStdString(), std::string("Precisa de atenção 1"));
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(
        grid->currentIndex().sibling(grid->currentIndex().row(), 2).data().toString().toStdString(),
        std::string("COMPRA CARTAO LOJA"));
    QTest::keyClick(grid, Qt::Key_I);
    EXPECT_EQ(attention->text().toStdString(), std::string("Precisa de atenção 0"));
    EXPECT_EQ(widget<QToolButton>(dialog, "btnIgnoradas")->text().toStdString(),
              std::string("Ignoradas 1"));
    EXPECT_TRUE(widget<QLabel>(dialog, "lblResumo")
                    ->text()
                    .startsWith(QString::fromUtf8("2 quitações R$ 1.034,02 · 2 novos R$ 512,50")))
        << widget<QLabel>(dialog, "lblResumo")->text().toStdString();

    QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_TRUE(
        prompter.messages.back().startsWith(QString::fromUtf8("Importação aplicada: 5 linhas")))
        << prompter.messages.back().toStdString();
    EXPECT_EQ(db.scalar("select count(*) from EXTRATO_LINHA").toInt(), 5);
    EXPECT_EQ(db.scalar("select FORNECEDOR from TITULOS where DATA = '2026-12-11'").toInt(), 2);
}

// A CSV whose columns the reader does not know stops at the file step with "Continuar" disabled
// until the strip names the header row and the date, description and amount columns.
TEST_F(ImportDialogTest, CsvMappingStripUnlocksTheUnknownColumns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("planilha.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Quando;O que;Quanto\n15/11/2026;coisa;-1,00\n16/11/2026;outra;2,00\n");
    }
    ImportDialog dialog(*dm, *accounts);
    ASSERT_TRUE(dialog.openFile(path));
    auto* next = widget<QPushButton>(dialog, "btnContinuar");
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(widget<QLabel>(dialog, "lblFalta")->text(),
              QString::fromUtf8("Falta indicar: Data, Descrição, Valor."));
    widget<QComboBox>(dialog, "cbCabecalho")->setCurrentIndex(1);  // linha 1
    widget<QComboBox>(dialog, "cbColuna1")->setCurrentIndex(int(CsvProfile::Role::Date));
    widget<QComboBox>(dialog, "cbColuna2")->setCurrentIndex(int(CsvProfile::Role::Description));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(widget<QLabel>(dialog, "lblFalta")->text(), QStringLiteral("Falta indicar: Valor."));
    widget<QComboBox>(dialog, "cbColuna3")->setCurrentIndex(int(CsvProfile::Role::Amount));
    EXPECT_TRUE(next->isEnabled());
    next->click();
    // On to the account (a CSV carries none), the header row not read as a line.
    EXPECT_EQ(widget<QStackedWidget>(dialog, "pages")->currentIndex(), 1)
        << widget<QLabel>(dialog, "lblArquivo")->text().toStdString();
    auto* account = widget<QComboBox>(dialog, "cbConta");
    ASSERT_GT(account->count(), 1);
    account->setCurrentIndex(1);
    widget<QPushButton>(dialog, "btnConta")->click();
    ASSERT_EQ(widget<QStackedWidget>(dialog, "pages")->currentIndex(), 2);
    // Both lines, waiting for their counterparty; the header row is neither a line nor ignored.
    EXPECT_EQ(widget<QToolButton>(dialog, "btnAtencao")->text(),
              QString::fromUtf8("Precisa de atenção 2"));
    EXPECT_EQ(widget<QToolButton>(dialog, "btnIgnoradas")->text(), QStringLiteral("Ignoradas 0"));
}

// A file of two accounts: each statement gets its own account and review, one after the other,
// and each is applied as an import of its own.
TEST_F(ImportDialogTest, StatementsOfSeveralAccountsAreReviewedOneAfterTheOther)
{
    const int savings = db.scalar("select min(CD_BANCO) from BANCO where CD_BANCO <> 5").toInt();
    ImportDialog dialog(*dm, *accounts);
    ASSERT_TRUE(
        dialog.openFile(StatementDump::fixturePath(QStringLiteral("ofx102-duas-contas.ofx"))));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* pages = widget<QStackedWidget>(dialog, "pages");
    auto* account = widget<QComboBox>(dialog, "cbConta");
    auto* title = widget<QLabel>(dialog, "lblTitulo");
    auto* grid = widget<QTableView>(dialog, "grdLinhas");
    const struct {
        int account;
        const char* title;
    } steps[] = {
        {5,
         "Importar extrato — Itaú (conta 123/45678) — ofx102-duas-contas.ofx (OFX 1.02, "
         "UTF-8) — extrato 1 de 2"},
        {savings, "(conta 987/65432) — ofx102-duas-contas.ofx (OFX 1.02, UTF-8) — extrato 2 de 2"},
    };
    for (const auto& step : steps) {
        // Neither account is known by the bank's ids yet: each asks for its own.
        ASSERT_EQ(pages->currentIndex(), 1) << step.title;
        account->setCurrentIndex(account->findData(step.account));
        widget<QPushButton>(dialog, "btnConta")->click();
        ASSERT_EQ(pages->currentIndex(), 2) << step.title;
        EXPECT_TRUE(title->text().endsWith(QString::fromUtf8(step.title)))
            << title->text().toStdString();
        EXPECT_TRUE(dialog.isVisible());
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);  // the first row's proposal accepted
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    }
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db.scalar("select list(CD_BANCO, ',') from (select CD_BANCO from "
                        "EXTRATO_IMPORTACAO order by ID)")
                  .toString(),
              QStringLiteral("5,%1").arg(savings));
    EXPECT_EQ(db.scalar("select list(ACCTID || '=' || CD_BANCO, ',') from (select * from "
                        "CONTA_EXTRATO order by ACCTID)")
                  .toString(),
              QStringLiteral("123/45678=5,987/65432=%1").arg(savings));
    // The bill paid a day early settled by the first account; the savings' interest on the
    // savings.
    EXPECT_EQ(db.scalar("select EFETIVADO || BANCO from TITULOS where CODIGO = 2").toString(),
              QStringLiteral("S5"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from EXTRATO_LINHA L join "
                                       "EXTRATO_IMPORTACAO I on I.ID = L.IMPORTACAO where "
                                       "I.CD_BANCO = %1")
                            .arg(savings))
                  .toInt(),
              1);
}
