// The review of a bank statement driven by the keyboard alone: Enter accepts and goes on, N and a
// counterparty typed for a new entry, I ignores, Ctrl+Enter applies.
#include "../import/ImportFixture.h"
#include "WidgetByName.h"

#include "accounts/ui/ImportDialog.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// An empty subclass gives these tests their own suite name over ImportFixture's members (dm,
// accounts, db, prompter).
class ImportDialogTest : public ImportFixture {};

TEST_F(ImportDialogTest, KeyboardReviewAppliesTheStatement)
{
    // QTemporaryDir removes the file when the test ends.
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
    // Keys are only delivered once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* grid = widget<QTableView>(dialog, "grdLinhas");
    auto* attention = widget<QToolButton>(dialog, "btnAtencao");
    EXPECT_EQ(widget<QLabel>(dialog, "lblTitulo")->text().toStdString(),
              std::string("Importar extrato — Itaú (ag. 1234, conta 56789-0) — "
                          "extrato_dez.ofx (OFX 1.02, UTF-8)"));
    // Opens on the rows that need attention: the late bill, the PIX, the card purchase.
    EXPECT_TRUE(attention->isChecked());
    EXPECT_EQ(attention->text().toStdString(), std::string("Precisa de atenção 3"));
    // Column 2 is read as the line's description throughout; the current row shows which line the
    // keyboard is on.
    EXPECT_EQ(
        grid->currentIndex().sibling(grid->currentIndex().row(), 2).data().toString().toStdString(),
        std::string("PAGTO BOLETO CEMIG"));

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);  // accept the late bill, on to the PIX
    EXPECT_EQ(
        grid->currentIndex().sibling(grid->currentIndex().row(), 2).data().toString().toStdString(),
        std::string("PIX RECEBIDO JOAO SILVA"));
    // N on the PIX row marks it as a new entry and moves focus into the counterparty box.
    QTest::keyClick(grid, Qt::Key_N);  // a new entry: its counterparty is asked for
    auto* who = widget<QComboBox>(dialog, "cbFornecedor");
    EXPECT_TRUE(who->hasFocus());
    QTest::keyClicks(who->lineEdit(), QStringLiteral("Empresa"));
    // Return in the box confirms the counterparty and sends focus back to the grid on the next
    // row; two rows now need no attention, so the count falls from 3 to 1.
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
    // Only the start of the summary is fixed; on failure the full text is printed.
    EXPECT_TRUE(widget<QLabel>(dialog, "lblResumo")
                    ->text()
                    .startsWith(QString::fromUtf8("2 quitações R$ 1.034,02 · 2 novos R$ 512,50")))
        << widget<QLabel>(dialog, "lblResumo")->text().toStdString();

    // Ctrl+Return applies the review and accepts the dialog, without a button being clicked.
    QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_TRUE(
        prompter.messages.back().startsWith(QString::fromUtf8("Importação aplicada: 5 linhas")))
        << prompter.messages.back().toStdString();
    // The line count in the message matches the rows stored in EXTRATO_LINHA.
    EXPECT_EQ(db.scalar("select count(*) from EXTRATO_LINHA").toInt(), 5);
    // The entry created for that date carries counterparty code 2, the one the test expects from
    // the "Empresa" typed above.
    EXPECT_EQ(db.scalar("select FORNECEDOR from TITULOS where DATA = '2026-12-11'").toInt(), 2);
}
