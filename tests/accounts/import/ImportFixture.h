/*
 * Seeds a ledger test database with account 5, two suppliers and their two unsettled bills, then
 * builds an Accounts over it for statement import tests. statement() assembles OFX bytes whose
 * BRANCHID and ACCTID equal the seeded BANCO row's AGENCIA and NUMEROCONTA, with line() writing
 * each transaction. options() pins the reading day, and entries() and rowOf() let a test compare
 * TITULOS as a whole and find a review row by its text.
 */
#pragma once
#include "LedgerFixture.h"

#include "accounts/Accounts.h"
#include "accounts/import/ImportSession.h"
#include "storage/Database.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <memory>

// A household with bills typed ahead on the cash box and a December statement of its bank
// account 5 "Itaú" (ag. 1234, conta 56789-0): a condominium paid on its due date, an electricity
// bill paid a week late with interest, a bank fee, a PIX received from nobody known and a card
// purchase.
class ImportFixture : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        // Codes 1 and 2 are inserted by hand, so the generator is set to 2 and any code it hands
        // out next comes after them.
        db.exec({
            "insert into BANCO (CD_BANCO, BANCO, AGENCIA, NUMEROCONTA) values (5, 'Itaú', "
            "'1234', '56789-0')",
            "insert into FORNECEDOR (CODIGO, NOME) values (10, 'Condominio Ed Sol')",
            "insert into FORNECEDOR (CODIGO, NOME) values (11, 'Cemig')",
            "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
            "EFETIVADO, BANCO) values (1, 10, 'P', '2026-12-07', 850, 'Condomínio dezembro', "
            "'N', 1)",
            "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
            "EFETIVADO, BANCO) values (2, 11, 'P', '2026-12-03', 180, 'Luz', 'N', 1)",
            "set generator GEN_TITULOS_ID to 2",
        });
        start(12, 2026);
        accounts = std::make_unique<Accounts>(*dm, *ledger);
    }

    // The fourth memo defaults to the PIX text; a test passes another to see how that line is
    // written. The Cemig debit, -184.02 on the 10th, is 4.02 above bill 2's 180 due on the 3rd,
    // while the condominium debit equals bill 1's 850 on its own due date.
    static QByteArray statement(const QString& pixText = QStringLiteral("PIX RECEBIDO JOAO SILVA"))
    {
        return (QStringLiteral(
                    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX>"
                    "<BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>BRL<BANKACCTFROM><BANKID>0341"
                    "<BRANCHID>1234<ACCTID>56789-0</BANKACCTFROM><BANKTRANLIST>"
                    "<DTSTART>20261201<DTEND>20261212\r\n") +
                line("DEBIT", "20261207", "-850.00", "A1", "PAGTO BOLETO CONDOMINIO ED SOL") +
                line("DEBIT", "20261210", "-184.02", "A2", "PAGTO BOLETO CEMIG") +
                line("FEE", "20261210", "-12.50", "A3", "TARIFA PACOTE SERVICOS") +
                line("CREDIT", "20261211", "500.00", "A4", pixText) +
                line("DEBIT", "20261211", "-10.00", "A5", "COMPRA CARTAO LOJA") +
                QStringLiteral("</BANKTRANLIST><LEDGERBAL><BALAMT>1000.00<DTASOF>20261212"
                               "</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n"))
            .toUtf8();
    }
    static QString line(const char* type, const char* date, const char* amount, const char* fitid,
                        const QString& text)
    {
        // Each date gets a noon time and the "[-3:BRT]" zone, e.g. "20261207" becomes
        // "20261207120000[-3:BRT]"; the memo is the last field before the closing tag.
        return QStringLiteral(
                   "<STMTTRN><TRNTYPE>%1<DTPOSTED>%2[-3:BRT]<TRNAMT>%3<FITID>%4"
                   "<MEMO>%5</STMTTRN>\r\n")
            .arg(QLatin1String(type), QLatin1String(date) + QStringLiteral("120000"),
                 QLatin1String(amount), QLatin1String(fitid), text);
    }
    static StatementFile::Options options()
    {
        StatementFile::Options o;
        // A fixed day, the one after the statement's DTEND, keeps the reading from depending on
        // the day the test runs.
        o.today = QDate(2026, 12, 13);
        return o;
    }
    // The rows of TITULOS as text, for comparing the whole table before and after.
    QStringList entries() const
    {
        QStringList out;
        QSqlQuery q(dm->IBDatabase.connection());
        // Ordered by CODIGO so two snapshots compare row by row; every column goes into the joined
        // text, so a change in any field shows up.
        q.exec(QStringLiteral("select * from TITULOS order by CODIGO"));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
    int rowOf(const ReviewModel& review, const QString& text) const
    {
        // The first row with that text wins; -1 is returned when no row has it.
        for (int r = 0; r < review.rowCount(); ++r)
            if (review.row(r).line.text == text)
                return r;
        return -1;
    }

    std::unique_ptr<Accounts> accounts;
};
