/*
 * Checks the import helpers one at a time: amount and date parsing, byte decoding, description
 * normalization, the OFX tree reader, line keys and duplicate classification. Each test walks a
 * table of inputs and expected outputs and streams the input into the failure message, so a
 * failing row names itself. LineKeys and ReimportedLines read real fixtures through
 * StatementFile::read and StatementDump::fixture and then hash and classify the resulting lines. A
 * change to parsing or normalization can therefore surface in those later tests as well.
 */
#include "StatementDump.h"

#include "accounts/import/Amounts.h"
#include "accounts/import/DuplicateCheck.h"
#include "accounts/import/LineKey.h"
#include "accounts/import/OfxReader.h"
#include "accounts/import/StatementDates.h"
#include "accounts/import/TextEncoding.h"
#include "accounts/import/TextNormalizer.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using Status = Amounts::Status;

TEST(StatementParsers, Amounts)
{
    // Each row gives the expected status, the cents when the reading succeeds and, for Ambiguous
    // rows only, the cents of the other reading. Signs may lead, trail, come as parentheses, as a
    // D or C suffix or as U+2212, and may sit on either side of the R$ prefix. A dot or comma
    // followed by exactly three digits is ambiguous: "1.234" reads as 123400 taking the mark as a
    // thousands group, or as 123 taking it as decimal. "12.345" likewise offers 1234500 or 1234,
    // while "0.123" and "1234.567" cannot be thousands groups and are TooManyDecimals.
    const struct {
        const char* text;
        Status status;
        qint64 cents;
        qint64 alternative;
    } cases[] = {
        {"-386,80", Status::Ok, -38680, 0},
        {"386.80", Status::Ok, 38680, 0},
        {"1.234,56", Status::Ok, 123456, 0},
        {"-1.234,56", Status::Ok, -123456, 0},
        {"1,234.56", Status::Ok, 123456, 0},
        {"1.234.567,8", Status::Ok, 123456780, 0},
        {"1.234.567", Status::Ok, 123456700, 0},
        {"R$ 29,90", Status::Ok, 2990, 0},
        {"-R$ 29,90", Status::Ok, -2990, 0},
        {"R$ -29,90", Status::Ok, -2990, 0},
        {"(123,45)", Status::Ok, -12345, 0},
        {"150,00 D", Status::Ok, -15000, 0},
        {"150,00 C", Status::Ok, 15000, 0},
        {"150,00D", Status::Ok, -15000, 0},
        {"\u2212"
         "29,90",
         Status::Ok, -2990, 0},
        {"+5", Status::Ok, 500, 0},
        {" 12,5 ", Status::Ok, 1250, 0},
        {"29,90-", Status::Ok, -2990, 0},
        {",50", Status::Ok, 50, 0},
        {"1\u00A0234,00", Status::Ok, 123400, 0},
        {"0", Status::Ok, 0, 0},
        {"1.234", Status::Ambiguous, 123400, 123},
        {"-1,234", Status::Ambiguous, -123400, -123},
        {"12.345", Status::Ambiguous, 1234500, 1234},
        {"0.123", Status::TooManyDecimals, 0, 0},
        {"1234.567", Status::TooManyDecimals, 0, 0},
        {"1.234,567", Status::TooManyDecimals, 0, 0},
        {"1000000000000,00", Status::TooLarge, 0, 0},
        {"999999999999,99", Status::Ok, 99999999999999, 0},
        {"", Status::Invalid, 0, 0},
        {"R$", Status::Invalid, 0, 0},
        {"abc", Status::Invalid, 0, 0},
        {"1,2,3", Status::Invalid, 0, 0},
        {"12.34.5", Status::Invalid, 0, 0},
        {"1.23,45", Status::Invalid, 0, 0},
        {"1,234,56.78", Status::Invalid, 0, 0},
        {"--5", Status::Invalid, 0, 0},
        {"1e5", Status::Invalid, 0, 0},
        {"\u0661\u0662", Status::Invalid, 0, 0},
    };
    // Each text is decoded from UTF-8 first, so U+2212 and the no-break space reach parse as
    // single characters rather than raw bytes.
    for (const auto& c : cases) {
        const Amounts::Reading r = Amounts::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(r.status, c.status) << c.text;
        // Cents are compared only when ok() holds, so the zero cents of failing rows are never
        // read, and the alternative is compared only for Ambiguous rows.
        if (r.ok()) {
            EXPECT_EQ(r.cents, c.cents) << c.text;
        }
        if (r.status == Status::Ambiguous) {
            EXPECT_EQ(r.alternativeCents, c.alternative) << c.text;
        }
    }
    // decimalMark tells whether the text carried a decimal separator at all; a bare integer such
    // as 12345 has none.
    EXPECT_FALSE(Amounts::parse(QStringLiteral("12345")).decimalMark);
    EXPECT_TRUE(Amounts::parse(QStringLiteral("123,45")).decimalMark);
    // currency and plain format cents back with dot thousands groups and a comma before the cents;
    // currency puts the sign before the R$ prefix and pads 5 cents to 0,05.
    EXPECT_EQ(Amounts::currency(-123456), QStringLiteral("-R$ 1.234,56"));
    EXPECT_EQ(Amounts::currency(5), QStringLiteral("R$ 0,05"));
    // The largest magnitude the TooLarge limit still accepts (99999999999999 cents) formats
    // without losing digits.
    EXPECT_EQ(Amounts::plain(-99999999999999), QStringLiteral("-999.999.999.999,99"));
    // Binary doubles miss 0.1 + 0.2 and -184.02 by a tiny amount, and fromDouble must still land
    // on the exact cent, 30 and -18402.
    EXPECT_EQ(Amounts::fromDouble(0.1 + 0.2), 30);
    EXPECT_EQ(Amounts::fromDouble(-184.02), -18402);
}

TEST(StatementParsers, Dates)
{
    // For OFX fields only the leading eight digits count, so a time, a fraction or a bracketed
    // zone offset never moves the day, even one second before midnight at -03 or at +9.
    // Surrounding spaces are trimmed. A 29 February in a non-leap year, seven digits or a dashed
    // field give an invalid QDate.
    const struct {
        const char* field;
        QDate date;
    } ofx[] = {
        {"20261201", {2026, 12, 1}},
        {"20261201120000[-3:BRT]", {2026, 12, 1}},
        {"20261231235959.999[-03:EST]", {2026, 12, 31}},
        {"20261201000000[+9:JST]", {2026, 12, 1}},
        {" 20240229 ", {2024, 2, 29}},
        {"20230229", {}},
        {"2026120", {}},
        {"2026-12-01", {}},
        {"", {}},
    };
    for (const auto& c : ofx)
        EXPECT_EQ(StatementDates::ofx(QString::fromUtf8(c.field)), c.date) << c.field;

    using O = StatementDates::Order;
    // For CSV fields the Order decides only day-first versus month-first fields; a year-first
    // field reads the same under either order. A two-digit year 26 becomes 2026 and a trailing
    // time is ignored. Mixed separators, an impossible day or plain words give an invalid date.
    const struct {
        const char* field;
        O order;
        QDate date;
    } csv[] = {
        {"05/12/2026", O::DayMonth, {2026, 12, 5}},
        {"05/12/2026", O::MonthDay, {2026, 5, 12}},
        {"5/1/26", O::DayMonth, {2026, 1, 5}},
        {"05.12.2026", O::DayMonth, {2026, 12, 5}},
        {"05-12-2026", O::DayMonth, {2026, 12, 5}},
        {"2026-12-05", O::MonthDay, {2026, 12, 5}},
        {"2026-12-05T10:00:00", O::DayMonth, {2026, 12, 5}},
        {"05/12/2026 14:33", O::DayMonth, {2026, 12, 5}},
        {"31/02/2026", O::DayMonth, {}},
        {"05/12-2026", O::DayMonth, {}},
        {"hoje", O::DayMonth, {}},
    };
    for (const auto& c : csv)
        EXPECT_EQ(StatementDates::csv(QString::fromUtf8(c.field), c.order), c.date) << c.field;
}

TEST(StatementParsers, Encodings)
{
    using U = TextEncoding::Used;
    // Under automatic decoding, bytes that are not valid UTF-8 fall back to Windows-1252, and a
    // byte order mark selects UTF-8 or UTF-16 and is dropped from the text. A charset line inside
    // the content does not override bytes that decode as UTF-8. suspicious is raised when a byte
    // has no character and becomes U+FFFD, and also for the JOSÃ‰ row even though its bytes are
    // valid UTF-8. The curly-quote row shows bytes 0x93, 0x94 and 0x80 mapped the Windows-1252
    // way.
    const struct {
        QByteArray bytes;
        U used;
        const char* text;
        bool suspicious;
    } cases[] = {
        {"JOS\xC9", U::Windows1252, "JOSÉ", false},
        {"JOS\xC3\x89", U::Utf8, "JOSÉ", false},
        {"\xEF\xBB\xBFJOSE", U::Utf8, "JOSE", false},
        {QByteArray("\xFF\xFEJ\x00\xC9\x00", 6), U::Utf16, "JÉ", false},
        {"CHARSET:1252\nJOS\xC3\x89", U::Utf8, "CHARSET:1252\nJOSÉ", false},
        {"A\x81"
         "B",
         U::Windows1252,
         "A\xEF\xBF\xBD"
         "B",
         true},
        {"\x93"
         "aspas\x94 \x80",
         U::Windows1252, "\u201Caspas\u201D \u20AC", false},
        {"JOS\xC3\x83\xE2\x80\xB0", U::Utf8, "JOSÃ‰", true},
        {"plain", U::Utf8, "plain", false},
    };
    for (const auto& c : cases) {
        const TextEncoding::Decoded d = TextEncoding::decode(c.bytes);
        EXPECT_EQ(d.used, c.used) << c.bytes.toStdString();
        EXPECT_EQ(d.text, QString::fromUtf8(c.text)) << c.bytes.toStdString();
        EXPECT_EQ(d.suspicious, c.suspicious) << c.bytes.toStdString();
    }
    // Forcing Latin1 maps each byte to the code point of the same value, so 0x80 stays U+0080
    // instead of the euro sign that the automatic reading gives.
    EXPECT_EQ(TextEncoding::decode("JOS\xC9", TextEncoding::Choice::Latin1).text,
              QStringLiteral("JOSÉ"));
    EXPECT_EQ(TextEncoding::decode("\x80", TextEncoding::Choice::Latin1).text,
              QString(QChar(0x80)));
}

TEST(StatementParsers, TextNormalizer)
{
    // normalize upper-cases the text, strips accents and punctuation, and drops transaction-type
    // prefixes, dates, times and long digit runs, leaving mostly the counterpart's name. The first
    // two rows reach the same result from different wording, and the TED row shows that a short
    // digit group can survive. Empty text stays empty.
    const struct {
        const char* text;
        const char* normalized;
    } cases[] = {
        {"PIX ENVIADO 05/12 14:33 Cemig Distribuição 123456", "CEMIG DISTRIBUICAO"},
        {"PAGTO BOLETO CEMIG DISTRIBUICAO", "CEMIG DISTRIBUICAO"},
        {"Pix - Recebido 02/12 10:15 JOSÉ DA CONCEIÇÃO", "JOSE DA CONCEICAO"},
        {"DEB AUT - CONDOMINIO ED SOL 2026-12-05", "CONDOMINIO ED SOL"},
        {"TED 001 0001 JOAO", "001 JOAO"},
        {"Compra no débito - PADARIA", "COMPRA NO DEBITO PADARIA"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextNormalizer::normalize(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.normalized))
            << c.text;
    // nameWords drops connective words, abbreviations and company suffixes, keeping only the
    // distinctive words of a name.
    EXPECT_EQ(TextNormalizer::nameWords(QStringLiteral("Condomínio do Ed. Sol Ltda ME")),
              (QStringList{QStringLiteral("CONDOMINIO"), QStringLiteral("SOL")}));
    // digitRuns joins digits across dot, slash and dash, and ends a run at blanks or masking
    // asterisks, so a masked document number yields only its visible middle digits.
    EXPECT_EQ(TextNormalizer::digitRuns(
                  QStringLiteral("PIX ENVIADO ***.456.789-** 12.345.678/0001-90 77-1234")),
              (QStringList{QStringLiteral("456789"), QStringLiteral("12345678000190"),
                           QStringLiteral("771234")}));
    // Balance text must begin with the word saldo, in any letter case and even spelled with spaced
    // letters. The word appearing later in the text, a near miss such as SAL DA, or empty text do
    // not count.
    for (const char* balance : {"Saldo Anterior", "S A L D O", "saldo do dia", "SALDO"})
        EXPECT_TRUE(TextNormalizer::isBalanceText(QString::fromUtf8(balance))) << balance;
    for (const char* other : {"Pix SALDO", "SAL DA TERRA", ""})
        EXPECT_FALSE(TextNormalizer::isBalanceText(QString::fromUtf8(other))) << other;
}

// Structure the tokenizer and the tree must get right whatever the file's layout.
TEST(StatementParsers, OfxStructure)
{
    // A TRNAMT of -1 becomes -100 cents. The trailing trim drops the space left by an empty text,
    // which is why the card row ends at its empty FITID brackets.
    const struct {
        const char* body;
        const char* lines;  // date cents [fitid] text, one a line
        const char* why;
    } cases[] = {
        {"<ofx><stmtrs><banktranlist><stmttrn><trntype>DEBIT<dtposted>20261201<trnamt>-1<fitid>a"
         "<memo>x</banktranlist></stmtrs></ofx>",
         "2026-12-01 -100 [a] x", "lower-case tags, aggregates closed by their parent"},
        {"<OFX><STMTRS><STMTTRN><DTPOSTED>20261201<TRNAMT>1<MEMO>a<STMTTRN><DTPOSTED>20261202"
         "<TRNAMT>2<MEMO>b</STMTRS></OFX>",
         "2026-12-01 100 [] a\n2026-12-02 200 [] b", "a new STMTTRN closes the one before"},
        {"<OFX><STMTRS><STMTTRN><X.AGG><MEMO>inside</X.AGG><DTPOSTED>20261201<TRNAMT>1<MEMO>own"
         "</STMTTRN></STMTRS></OFX>",
         "2026-12-01 100 [] own", "a closed unknown aggregate keeps its leaves to itself"},
        {"<OFX><STMTRS><STMTTRN><X.FLAG><DTPOSTED>20261201<TRNAMT>1<MEMO>m</STMTTRN></STMTRS>"
         "</OFX>",
         "2026-12-01 100 [] m", "an unknown tag never closed is an empty element"},
        {"<OFX><STMTRS><STMTTRN><DTPOSTED>20261201<TRNAMT>1<MEMO>a < b &lt; c &amp;d &#193;"
         "</STMTTRN></STMTRS></OFX>",
         "2026-12-01 100 [] a < b < c &d Á", "a lone < is text, entities decoded"},
        {"<OFX><STMTRS><STMTTRN><DTPOSTED>20261201<TRNAMT>1<NAME>N<MEMO>N</STMTTRN><STMTTRN>"
         "<DTPOSTED>20261201<TRNAMT>1<PAYEE><NAME>P</PAYEE><MEMO>M</STMTTRN></STMTRS></OFX>",
         "2026-12-01 100 [] N\n2026-12-01 100 [] P - M", "NAME and MEMO joined once; PAYEE"},
        {"<OFX><STMTRS><STMTTRN><DTPOSTED>20261201<TRNAMT>1</STMTTRN></STMTRS><CCSTMTRS>"
         "<STMTTRN><DTPOSTED>20261201<TRNAMT>9</STMTTRN></CCSTMTRS></OFX>",
         "2026-12-01 100 []", "card statements skipped"},
    };
    for (const auto& c : cases) {
        // OfxReader::read takes already decoded text, so these cases exercise only tokenizing and
        // tree building, with default options.
        const OfxReader::Result r = OfxReader::read(QString::fromUtf8(c.body), {});
        QStringList lines;
        for (const Statement& s : r.statements)
            for (const Statement::Line& l : s.lines)
                lines << QStringLiteral("%1 %2 [%3] %4")
                             .arg(l.date.toString(Qt::ISODate))
                             .arg(l.cents)
                             .arg(l.fitid, l.text)
                             .trimmed();
        EXPECT_EQ(lines.join(QLatin1Char('\n')), QString::fromUtf8(c.lines)) << c.why;
    }
    // A file holding only a card statement yields no lines, a file-level refusal saying that only
    // the checking account is read, and a count of the card transactions skipped.
    const OfxReader::Result card = OfxReader::read(
        QStringLiteral("<OFX><CCSTMTRS><STMTTRN><DTPOSTED>20261201<TRNAMT>9</STMTTRN>"
                       "</CCSTMTRS></OFX>"),
        {});
    EXPECT_EQ(card.refusal,
              QStringLiteral("Extratos de cartão de crédito ainda não são importados; só a conta "
                             "corrente deste arquivo será lida."));
    EXPECT_EQ(card.cardLinesSkipped, 1);
    // A bank statement without transactions is still returned as one Statement, and its own
    // refusal quotes DTSTART and DTEND in day/month/year form.
    const OfxReader::Result empty =
        OfxReader::read(QStringLiteral("<OFX><STMTRS><BANKTRANLIST><DTSTART>20261201<DTEND>20261212"
                                       "</BANKTRANLIST></STMTRS></OFX>"),
                        {});
    ASSERT_EQ(empty.statements.size(), 1u);
    EXPECT_EQ(
        empty.statements[0].refusal,
        QStringLiteral("O arquivo não tem lançamentos no período de 01/12/2026 a 12/12/2026."));
}

// Repeated FITIDs with other amounts, and equal lines without FITID, stay apart; the key is the
// SHA-1 of the tuple the house format names.
TEST(StatementParsers, LineKeys)
{
    // The keys are computed over lines parsed from a real fixture, so the indices below follow
    // that file's six rows in order.
    const StatementFile f = StatementFile::read(
        StatementDump::fixture(QStringLiteral("ofx102-bb-1252-saldos.ofx")), {});
    const std::vector<Statement::Line>& lines = f.statements.at(0).lines;
    const QStringList keys = LineKey::keys(7, lines);
    ASSERT_EQ(keys.size(), 6);
    // Balance rows get an empty key, so they cannot match anything in duplicate checks.
    EXPECT_TRUE(keys[0].isEmpty() && keys[4].isEmpty() && keys[5].isEmpty()) << "balance rows";
    EXPECT_NE(keys[2], keys[3]) << "one FITID, two amounts";
    // For a line with a FITID the tuple is account, FITID, ISO date, cents and a trailing 0,
    // joined by bars, then hashed with SHA-1 and hex-encoded. Because keys[3] shares the FITID but
    // not the amount, its tuple differs and so does its hash.
    EXPECT_EQ(keys[2],
              QString::fromLatin1(QCryptographicHash::hash("7|20261203001|2026-12-03|-4590|0",
                                                           QCryptographicHash::Sha1)
                                      .toHex()));

    // Without a FITID the tuple carries the normalized text, which drops the time, so both coffees
    // share one tuple. Only the occurrence count passed to key(), 0 then 1, keeps their keys
    // apart.
    Statement::Line coffee;
    coffee.date = QDate(2026, 12, 3);
    coffee.cents = -650;
    coffee.text = QStringLiteral("CAFE 03/12 08:01");
    Statement::Line again = coffee;
    again.text = QStringLiteral("CAFE 03/12 16:40");
    const QStringList two = LineKey::keys(7, {coffee, again});
    EXPECT_EQ(LineKey::tuple(7, coffee), QStringLiteral("7|2026-12-03|-650|CAFE"));
    EXPECT_NE(two[0], two[1]) << "two equal coffees on one day stay two lines";
    EXPECT_EQ(two[0], LineKey::key(QStringLiteral("7|2026-12-03|-650|CAFE"), 0));
    EXPECT_EQ(two[1], LineKey::key(QStringLiteral("7|2026-12-03|-650|CAFE"), 1));
    EXPECT_NE(LineKey::keys(8, {coffee})[0], two[0]) << "the account is in the key";
}

// Two overlapping files: the lines of the first are known in the second, the one whose FITID
// the bank reformatted is a possible duplicate, and a file imported whole says so.
TEST(StatementParsers, ReimportedLines)
{
    // Returns the lines of the first statement of a fixture read with default options.
    const auto lines = [](const char* name) {
        return StatementFile::read(StatementDump::fixture(QString::fromUtf8(name)), {})
            .statements.at(0)
            .lines;
    };
    const std::vector<Statement::Line> a = lines("ofx-sobreposto-a.ofx");
    const std::vector<Statement::Line> b = lines("ofx-sobreposto-b.ofx");
    // The fixed import moment reappears in the messages as day/month/year and, for the whole file,
    // hour and minute.
    const QDateTime when(QDate(2026, 12, 5), QTime(10, 42));
    std::vector<DuplicateCheck::Imported> imported;
    // The first file's lines, keyed under account 5, become the records of what was already
    // imported.
    const QStringList keysA = LineKey::keys(5, a);
    for (size_t i = 0; i < a.size(); ++i)
        imported.push_back(
            {keysA[qsizetype(i)], a[i].date, a[i].cents, a[i].text, when, QLatin1Char('N')});

    // b[0] has the same date, amount and text as an imported line but a reformatted FITID, so its
    // key misses and it is only PossibleDuplicate. b[1] keeps FITID 00004, matches a stored key
    // exactly and is AlreadyImported. b[2] repeats an imported text and amount three days later
    // and counts as New.
    const std::vector<DuplicateCheck::Result> r =
        DuplicateCheck::classify(b, LineKey::keys(5, b), imported);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].verdict, DuplicateCheck::Verdict::PossibleDuplicate);
    EXPECT_EQ(r[0].message, QStringLiteral("Possível duplicata da linha importada em 05/12/2026"));
    EXPECT_EQ(r[1].verdict, DuplicateCheck::Verdict::AlreadyImported);
    EXPECT_EQ(r[1].message, QStringLiteral("Já importada em 05/12/2026"));
    EXPECT_EQ(r[2].verdict, DuplicateCheck::Verdict::New) << "same text and amount, 3 days on";
    EXPECT_EQ(r[3].verdict, DuplicateCheck::Verdict::New);
    // With only part of the file known, no whole-file message is produced.
    EXPECT_TRUE(DuplicateCheck::wholeFileMessage(b, r).isEmpty());

    // Classifying the first file against its own records marks all four lines as imported, and the
    // message counts them and quotes the import date and time.
    const std::vector<DuplicateCheck::Result> all = DuplicateCheck::classify(a, keysA, imported);
    EXPECT_EQ(DuplicateCheck::wholeFileMessage(a, all),
              QStringLiteral("Todas as 4 linhas deste arquivo já foram importadas em 05/12/2026 "
                             "às 10:42. Nada a fazer."));
    // Another account's lines are not this one's.
    const std::vector<DuplicateCheck::Result> other =
        DuplicateCheck::classify(a, LineKey::keys(6, a), {});
    EXPECT_EQ(other[0].verdict, DuplicateCheck::Verdict::New);
}
