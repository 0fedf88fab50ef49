// The review of a bank statement driven by the keyboard alone: Enter accepts and goes on, N and a
// counterparty typed for a new entry, I ignores, Ctrl+Enter applies.
#include "../import/ImportFixture.h"
#include "../import/StatementDump.h"
#include "WidgetByName.h"

#include "accounts/ui/ImportDialog.h"
#include "storage/UndoJournal.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class ImportDialogTest : public ImportFixture {
protected:
    // Writes `bytes` as the file `name` in a folder of the test; answers its path.
    QString file(const char* name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Opens the dialog on the file and shows it.
    static void open(ImportDialog& d, const QString& path)
    {
        ASSERT_TRUE(d.openFile(path));
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    }
    // Shows the filter `button` and makes the line with the bank's `text` the current row;
    // answers its proposal and confidence.
    static QString showLine(ImportDialog& d, const char* button, const QString& text)
    {
        widget<QToolButton>(d, button)->click();
        auto* grid = widget<QTableView>(d, "grdLinhas");
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, ReviewModel::Text).data().toString() == text) {
                grid->setCurrentIndex(grid->model()->index(r, 0));
                return grid->model()->index(r, ReviewModel::Proposal).data().toString() +
                       QStringLiteral(" | ") +
                       grid->model()->index(r, ReviewModel::Confidence).data().toString();
            }
        return QString();
    }

    QTemporaryDir dir_;
};

TEST_F(ImportDialogTest, KeyboardReviewAppliesTheStatement)
{
    const QString path = file("extrato_dez.ofx", statement());
    ImportDialog dialog(*dm, *accounts);
    ASSERT_NO_FATAL_FAILURE(open(dialog, path));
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
    const QString path = file(
        "planilha.csv", "Quando;O que;Quanto\n15/11/2026;coisa;-1,00\n16/11/2026;outra;2,00\n");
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

// A CSV whose header row changed since its mapping was saved says so above the strip, not that its
// columns are unknown; the strip starts on the changed header row, and the account the mapping
// was used with is preselected.
TEST_F(ImportDialogTest, ChangedCsvHeaderReopensTheStripSayingSo)
{
    db.exec(
        {"insert into EXTRATO_PERFIL_CSV (CD_BANCO, CABECALHO, MAPEAMENTO, USADO_EM) values "
         "(5, 'Quando;O que;Quanto', 'v=1;delim=59;date=0;desc=1;amount=2', "
         "'2026-11-15 10:00:00')"});
    dm->IBTransaction1.commitRetaining();
    const QString path = file("planilha.csv",
                              "Quando;O que;Quanto;Saldo\n15/11/2026;coisa;-1,00;10,00\n"
                              "16/11/2026;outra;2,00;12,00\n");
    ImportDialog dialog(*dm, *accounts);
    ASSERT_TRUE(dialog.openFile(path));
    QStringList said;
    for (const QLabel* l : widget<QWidget>(dialog, "pnlPerguntas")
                               ->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (l->objectName() != QLatin1String("lblFalta"))
            said << l->text();
    EXPECT_EQ(
        said,
        QStringList{QString::fromUtf8("O formato do arquivo mudou desde a última importação.")});
    EXPECT_EQ(widget<QComboBox>(dialog, "cbCabecalho")->currentIndex(), 1);  // linha 1
    auto* next = widget<QPushButton>(dialog, "btnContinuar");
    EXPECT_FALSE(next->isEnabled());
    widget<QComboBox>(dialog, "cbColuna1")->setCurrentIndex(int(CsvProfile::Role::Date));
    widget<QComboBox>(dialog, "cbColuna2")->setCurrentIndex(int(CsvProfile::Role::Description));
    widget<QComboBox>(dialog, "cbColuna3")->setCurrentIndex(int(CsvProfile::Role::Amount));
    ASSERT_TRUE(next->isEnabled());
    next->click();
    ASSERT_EQ(widget<QStackedWidget>(dialog, "pages")->currentIndex(), 1)
        << widget<QLabel>(dialog, "lblArquivo")->text().toStdString();
    EXPECT_EQ(widget<QComboBox>(dialog, "cbConta")->currentData().toInt(), 5);
}

// A CSV without a header row, once mapped, asks at once for the order of its dates and for what
// its positive amounts are; both answers hold, so the import goes on to the account.
TEST_F(ImportDialogTest, DateOrderAndSignAnsweredTogetherBothHold)
{
    const QString path =
        file("planilha.csv",
             "01/02/2026;Mercado;10,00\n02/03/2026;Padaria;5,00\n03/04/2026;Salario;1500,00\n");
    ImportDialog dialog(*dm, *accounts);
    ASSERT_TRUE(dialog.openFile(path));
    widget<QComboBox>(dialog, "cbColuna1")->setCurrentIndex(int(CsvProfile::Role::Date));
    widget<QComboBox>(dialog, "cbColuna2")->setCurrentIndex(int(CsvProfile::Role::Description));
    widget<QComboBox>(dialog, "cbColuna3")->setCurrentIndex(int(CsvProfile::Role::Amount));
    widget<QPushButton>(dialog, "btnContinuar")->click();
    ASSERT_EQ(widget<QStackedWidget>(dialog, "pages")->currentIndex(), 0);
    widget<QComboBox>(dialog, "cbPergunta1")->setCurrentIndex(2);  // mês/dia
    widget<QComboBox>(dialog, "cbPergunta2")->setCurrentIndex(2);  // Saídas
    widget<QPushButton>(dialog, "btnContinuar")->click();
    EXPECT_EQ(widget<QStackedWidget>(dialog, "pages")->currentIndex(), 1)
        << widget<QLabel>(dialog, "lblArquivo")->text().toStdString();
}

// A file of two accounts: each statement gets its own account and review, one after the other,
// and each is applied as an import of its own.
TEST_F(ImportDialogTest, StatementsOfSeveralAccountsAreReviewedOneAfterTheOther)
{
    const int savings = db.scalar("select min(CD_BANCO) from BANCO where CD_BANCO <> 5").toInt();
    ImportDialog dialog(*dm, *accounts);
    open(dialog, StatementDump::fixturePath(QStringLiteral("ofx102-duas-contas.ofx")));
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

// The account the bank's ids name is not registered: "Criar conta 'Itaú 98765-4'…" makes it at
// once (as typed on the "Banco" page, cut to AGENCIA's 5 and NUMEROCONTA's 8) and the review goes
// on with it; "Aplicar" remembers it for those ids as an account chosen from the list.
TEST_F(ImportDialogTest, UnknownAccountIsCreatedFromTheAccountStep)
{
    const QByteArray bytes = statement()
                                 .replace("<BRANCHID>1234", "<BRANCHID>4321-0")
                                 .replace("<ACCTID>56789-0", "<ACCTID>00000098765-4");
    const QString path = file("extrato_novo.ofx", bytes);
    ImportDialog dialog(*dm, *accounts);
    ASSERT_NO_FATAL_FAILURE(open(dialog, path));
    ASSERT_EQ(widget<QStackedWidget>(dialog, "pages")->currentIndex(), 1);
    EXPECT_EQ(widget<QLabel>(dialog, "lblConta")->text(),
              QString::fromUtf8("A conta 00000098765-4 (ag. 4321-0) não está cadastrada. Escolha "
                                "uma conta ou crie uma nova."));
    auto* create = widget<QPushButton>(dialog, "btnCriarConta");
    EXPECT_FALSE(create->isHidden());
    EXPECT_EQ(create->text().toStdString(), "Criar conta 'Itaú 98765-4'…");

    // From the account list, Tab to the button and Space.
    auto* list = widget<QComboBox>(dialog, "cbConta");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_TRUE(create->hasFocus());
    QTest::keyClick(create, Qt::Key_Space);
    // Committed at once: another connection sees it.
    const int made = db.scalar("select CD_BANCO from BANCO where NUMEROCONTA = '98765-4'").toInt();
    ASSERT_GT(made, 5);
    EXPECT_EQ(db.scalar(QStringLiteral("select BANCO || '|' || AGENCIA from BANCO where "
                                       "CD_BANCO = %1")
                            .arg(made))
                  .toString(),
              QString::fromUtf8("Itaú 98765-4|43210"));
    ASSERT_EQ(widget<QStackedWidget>(dialog, "pages")->currentIndex(), 2);
    EXPECT_TRUE(widget<QLabel>(dialog, "lblTitulo")
                    ->text()
                    .startsWith(QString::fromUtf8("Importar extrato — Itaú 98765-4 (ag. 4321-0")));

    auto* grid = widget<QTableView>(dialog, "grdLinhas");
    QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << prompter.messages.join("|").toStdString();
    // The "Banco" page's statement, on the account made, shows what was written on it.
    const int written =
        db.scalar(QStringLiteral("select count(*) from TITULOS where BANCO = %1").arg(made))
            .toInt();
    EXPECT_GT(written, 0);
    EXPECT_EQ(dm->ibBancoLancamento.recordCount(), written);
    ImportSession next(dm->IBDatabase);
    ASSERT_TRUE(next.readBytes(path, bytes, options()));
    EXPECT_EQ(next.findAccount().account, made);
}

// "Cadastrar 'JOAO SILVA'…" on a new entry, or Enter on a name typed that names nobody: the
// counterparty is written at once as one typed on its page, the line uses it, and it stays when
// the import is undone.
TEST_F(ImportDialogTest, CounterpartyRegisteredFromALineStaysAfterTheUndo)
{
    const QString path = file("extrato_dez.ofx", statement());
    ImportDialog dialog(*dm, *accounts);
    ASSERT_NO_FATAL_FAILURE(open(dialog, path));
    auto* grid = widget<QTableView>(dialog, "grdLinhas");
    auto* who = widget<QComboBox>(dialog, "cbFornecedor");
    const auto current = [grid](int column) {
        return grid->currentIndex().sibling(grid->currentIndex().row(), column).data().toString();
    };
    const auto codeOf = [this](const char* name) {
        return db
            .scalar(QStringLiteral("select CODIGO from FORNECEDOR where NOME = '%1'")
                        .arg(QString::fromUtf8(name)))
            .toInt();
    };
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);  // the late bill, on to the PIX
    ASSERT_EQ(current(ReviewModel::Text), QStringLiteral("PIX RECEBIDO JOAO SILVA"));
    auto* add = widget<QPushButton>(dialog, "btnCadastrar");
    EXPECT_FALSE(add->isHidden());
    EXPECT_EQ(add->text().toStdString(), "Cadastrar 'JOAO SILVA'…");
    QTest::keyClick(grid, Qt::Key_N);
    add->click();
    const int joao = codeOf("JOAO SILVA");  // another connection sees it: committed
    ASSERT_GT(joao, 0);
    // The line left "Precisa de atenção"; the card purchase is next.
    EXPECT_EQ(widget<QToolButton>(dialog, "btnAtencao")->text(),
              QString::fromUtf8("Precisa de atenção 1"));
    ASSERT_EQ(current(ReviewModel::Text), QStringLiteral("COMPRA CARTAO LOJA"));

    // A name typed that names nobody: the ledger's question, then the same registering.
    QTest::keyClick(grid, Qt::Key_N);
    ASSERT_TRUE(who->hasFocus());
    QTest::keyClicks(who->lineEdit(), QStringLiteral("Loja do Z"));
    QTest::sendKeyEvent(QTest::Click, who->lineEdit(), Qt::Key_unknown, QString::fromUtf8("é"),
                        Qt::NoModifier);
    EXPECT_EQ(add->text().toStdString(), "Cadastrar 'Loja do Zé'…");
    prompter.answers.push_back(true);
    QTest::keyClick(who->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(prompter.questions.value(0).toStdString(),
              "Cadastrar 'Loja do Zé' como novo fornecedor/cliente?");
    const int loja = codeOf("Loja do Zé");
    ASSERT_GT(loja, 0);
    EXPECT_EQ(widget<QToolButton>(dialog, "btnAtencao")->text(),
              QString::fromUtf8("Precisa de atenção 0"));
    EXPECT_EQ(showLine(dialog, "btnNovos", QStringLiteral("PIX RECEBIDO JOAO SILVA")).toStdString(),
              "Novo: a receber · JOAO SILVA · efetivado | escolhido");
    EXPECT_EQ(who->currentData().toInt(), joao);

    QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << prompter.messages.join("|").toStdString();
    EXPECT_EQ(db.scalar("select list(FORNECEDOR) from (select FORNECEDOR from TITULOS where "
                        "HISTORICO in ('PIX RECEBIDO JOAO SILVA', 'COMPRA CARTAO LOJA') order by "
                        "VALOR_PAGO nulls first)")
                  .toString(),
              QStringLiteral("%1,%2").arg(joao).arg(loja));
    EXPECT_EQ(dm->undoJournal.undoNewest(), UndoJournal::Outcome::Undone);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS where DATA = '2026-12-11'").toInt(), 0);
    EXPECT_EQ(codeOf("JOAO SILVA"), joao);
    EXPECT_EQ(codeOf("Loja do Zé"), loja);
}

// The row menu, opened with the menu key, offers for the bill paid with interest to settle it at
// the amount paid; the row and its panel show the choice.
TEST_F(ImportDialogTest, RowMenuSettlesALateBillAtTheAmountPaid)
{
    const QString path = file("extrato_dez.ofx", statement());
    ImportDialog dialog(*dm, *accounts);
    ASSERT_NO_FATAL_FAILURE(open(dialog, path));
    auto* grid = widget<QTableView>(dialog, "grdLinhas");
    const auto current = [grid](int column) {
        return grid->currentIndex().sibling(grid->currentIndex().row(), column).data().toString();
    };
    ASSERT_EQ(current(ReviewModel::Text), QStringLiteral("PAGTO BOLETO CEMIG"));
    auto* paid = widget<QPushButton>(dialog, "btnValorPago");
    EXPECT_FALSE(paid->isHidden());
    EXPECT_FALSE(paid->isChecked());

    QStringList offered;
    QTimer::singleShot(0, [&offered] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions()) {
            offered << a->text();
            if (a->text() == QString::fromUtf8("Atualizar o valor do título para o valor pago"))
                menu->setActiveAction(a);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Menu);
    EXPECT_TRUE(
        offered.contains(QString::fromUtf8("Atualizar o valor do título para o valor pago")))
        << offered.join("|").toStdString();
    // Accepted, the line went on to "Quitações" without its JUROS/MULTA entry.
    EXPECT_EQ(widget<QToolButton>(dialog, "btnAtencao")->text(),
              QString::fromUtf8("Precisa de atenção 2"));
    EXPECT_EQ(showLine(dialog, "btnQuitacoes", QStringLiteral("PAGTO BOLETO CEMIG")).toStdString(),
              "Quitar: Cemig · venc. 03/12 · valor do título 180,00 → 184,02 | ●●○ Média");
    EXPECT_TRUE(paid->isChecked());
    EXPECT_EQ(grid->currentIndex().sibling(grid->currentIndex().row(), 0).data(Qt::CheckStateRole),
              QVariant(Qt::Checked));
}
