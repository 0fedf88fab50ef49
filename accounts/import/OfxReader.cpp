/*
 * Turns the text of an OFX or OFC bank statement into statements of lines for import. The tokens
 * become a flat tree of nodes, each pointing to its parent by index, in which a missing close tag
 * is inferred from the tag names. read() then stops on a nonzero bank status code, and groups
 * transactions under their nearest statement aggregate. Each transaction's leaves become one line,
 * or an unreadable entry when it is incomplete or lacks a date or amount. Each statement gets
 * per-line warnings, questions about ambiguous amounts and lost signs, and a guess at a balance
 * written without its cents.
 */
#include "accounts/import/OfxReader.h"

#include "accounts/import/Amounts.h"
#include "accounts/import/OfxTokenizer.h"
#include "accounts/import/StatementDates.h"
#include "accounts/import/TextNormalizer.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

using Token = OfxTokenizer::Token;

// Aggregates of the structure: always opened as aggregates, whatever text follows them.
const QSet<QString>& structuralAggregates()
{
    // Listed names are pushed on the open stack by build() even when the tag carries text.
    static const QSet<QString> names = {
        QStringLiteral("OFX"),          QStringLiteral("SIGNONMSGSRSV1"),
        QStringLiteral("SONRS"),        QStringLiteral("FI"),
        QStringLiteral("BANKMSGSRSV1"), QStringLiteral("STMTTRNRS"),
        QStringLiteral("STMTRS"),       QStringLiteral("BANKACCTFROM"),
        QStringLiteral("BANKTRANLIST"), QStringLiteral("STMTTRN"),
        QStringLiteral("PAYEE"),        QStringLiteral("LEDGERBAL"),
        QStringLiteral("AVAILBAL"),     QStringLiteral("CREDITCARDMSGSRSV1"),
        QStringLiteral("CCSTMTTRNRS"),  QStringLiteral("CCSTMTRS"),
        QStringLiteral("CCACCTFROM"),   QStringLiteral("BANKACCTTO"),
        QStringLiteral("CCACCTTO"),     QStringLiteral("ACCTTO"),
        QStringLiteral("OFC"),          QStringLiteral("ACCTSTMT"),
        QStringLiteral("ACCTFROM"),     QStringLiteral("GENTRN"),
        QStringLiteral("CURRENCY"),     QStringLiteral("ORIGCURRENCY"),
        QStringLiteral("BALLIST"),      QStringLiteral("BAL")};
    return names;
}

// Leaves: never aggregates, also when empty.
const QSet<QString>& knownLeaves()
{
    // build() never pushes these, even when they are empty and closed elsewhere in the file.
    static const QSet<QString> names = {
        QStringLiteral("TRNTYPE"),      QStringLiteral("DTPOSTED"), QStringLiteral("DTUSER"),
        QStringLiteral("DTAVAIL"),      QStringLiteral("TRNAMT"),   QStringLiteral("FITID"),
        QStringLiteral("CORRECTFITID"), QStringLiteral("SRVRTID"),  QStringLiteral("CHECKNUM"),
        QStringLiteral("CHKNUM"),       QStringLiteral("REFNUM"),   QStringLiteral("SIC"),
        QStringLiteral("PAYEEID"),      QStringLiteral("NAME"),     QStringLiteral("MEMO"),
        QStringLiteral("BANKID"),       QStringLiteral("BRANCHID"), QStringLiteral("ACCTID"),
        QStringLiteral("ACCTTYPE"),     QStringLiteral("ACCTKEY"),  QStringLiteral("CURDEF"),
        QStringLiteral("DTSTART"),      QStringLiteral("DTEND"),    QStringLiteral("BALAMT"),
        QStringLiteral("DTASOF"),       QStringLiteral("CODE"),     QStringLiteral("SEVERITY"),
        QStringLiteral("MESSAGE"),      QStringLiteral("DTSERVER"), QStringLiteral("LANGUAGE"),
        QStringLiteral("ORG"),          QStringLiteral("FID"),      QStringLiteral("TRNUID"),
        QStringLiteral("CPAGE"),        QStringLiteral("LEDGER"),   QStringLiteral("CLTID"),
        QStringLiteral("DTACCTUP"),     QStringLiteral("CURRATE"),  QStringLiteral("CURSYM")};
    return names;
}

// Debit types: money out although the amount may have been written positive.
const QSet<QString>& debitTypes()
{
    // Consulted only for movement lines with positive amounts, to detect a sign the bank dropped.
    static const QSet<QString> names = {
        QStringLiteral("DEBIT"), QStringLiteral("PAYMENT"), QStringLiteral("CHECK"),
        QStringLiteral("FEE"),   QStringLiteral("SRVCHG"),  QStringLiteral("ATM"),
        QStringLiteral("POS"),   QStringLiteral("CASH"),    QStringLiteral("DIRECTDEBIT")};
    return names;
}

// Statement aggregates: each node's owner is the nearest enclosing node with one of these names.
bool isOwnerName(const QString& name)
{
    return name == QLatin1String("STMTRS") || name == QLatin1String("CCSTMTRS") ||
           name == QLatin1String("ACCTSTMT");
}

// One element of the file, stored in file order, so a parent's index is always lower than its
// children's.
struct Node {
    QString name;
    QString text;
    // Index into Tree::nodes of the enclosing aggregate; -1 at top level.
    int parent = -1;
    // Character offsets into the text; an aggregate's end is set when it is popped, a leaf's is
    // its token end.
    int begin = 0;
    int end = 0;
    bool complete = true;  // closed before the end of the file
};

struct Tree {
    std::vector<Node> nodes;
    // Set when the file ended while a STMTTRN was still open.
    bool truncatedInTransaction = false;
};

// Open aggregates live on a stack; openCount per name tells whether a close tag matches something
// open, so stray close tags are skipped. The first pass records every name that is closed
// anywhere: in SGML files leaves have no close tags, so an empty element whose name is closed
// somewhere is taken as an aggregate.
Tree build(const std::vector<Token>& tokens, int textSize)
{
    Tree tree;
    QSet<QString> closedSomewhere;
    for (const Token& t : tokens)
        if (t.kind == Token::Kind::Close)
            closedSomewhere.insert(t.name);
    std::vector<int> stack;
    QHash<QString, int> openCount;
    // Closes the top of the stack, giving it its end offset and lowering its name's open count.
    const auto pop = [&](int end) {
        Node& node = tree.nodes[size_t(stack.back())];
        node.end = end;
        openCount[node.name] -= 1;
        stack.pop_back();
    };
    // Pops everything down to the nearest open node with this name. Inner nodes end where the
    // close tag begins; the named node ends at ownEnd. With STMTTRN and PAYEE open, </STMTTRN>
    // ends PAYEE at the tag's start and STMTTRN at its end.
    const auto popThrough = [&](const QString& name, int end, int ownEnd) {
        while (!stack.empty()) {
            const bool last = tree.nodes[size_t(stack.back())].name == name;
            pop(last ? ownEnd : end);
            if (last)
                break;
        }
    };
    for (const Token& t : tokens) {
        if (t.kind == Token::Kind::Close) {
            if (openCount.value(t.name) > 0)
                popThrough(t.name, t.begin, t.end);
            continue;
        }
        // A new STMTTRN while one is open closes the previous one, and all it holds, at the new
        // tag's start, covering a missing </STMTTRN>.
        if (t.name == QLatin1String("STMTTRN") && openCount.value(t.name) > 0)
            popThrough(t.name, t.begin, t.begin);
        Node node;
        node.name = t.name;
        node.text = t.text;
        node.parent = stack.empty() ? -1 : stack.back();
        node.begin = t.begin;
        node.end = t.end;
        tree.nodes.push_back(node);
        // STATUS counts as an aggregate only when empty; a STATUS with text stays a leaf, and
        // read() then takes that text as the code.
        const bool aggregate =
            structuralAggregates().contains(t.name) ||
            (t.text.isEmpty() &&
             (t.name == QLatin1String("STATUS") ||
              (!knownLeaves().contains(t.name) && closedSomewhere.contains(t.name))));
        if (aggregate) {
            stack.push_back(int(tree.nodes.size()) - 1);
            openCount[t.name] += 1;
        }
    }
    // Anything still open at the end of the file runs to the end of the text and is marked
    // incomplete.
    while (!stack.empty()) {
        Node& node = tree.nodes[size_t(stack.back())];
        node.complete = false;
        if (node.name == QLatin1String("STMTTRN"))
            tree.truncatedInTransaction = true;
        pop(textSize);
    }
    return tree;
}

// The simplified source of a node for display, cut to 500 characters plus an ellipsis; max() keeps
// an end before its begin from giving a negative length.
QString rawText(const QString& text, const Node& node)
{
    QString raw = text.mid(node.begin, std::max(0, node.end - node.begin)).simplified();
    if (raw.size() > 500)
        raw = raw.left(500) + QStringLiteral("…");
    return raw;
}

// Maps a character offset to its 1-based line number.
class LineNumbers {
public:
    explicit LineNumbers(const QString& text)
    {
        for (int i = 0; i < int(text.size()); ++i)
            if (text.at(i) == QLatin1Char('\n'))
                breaks_.push_back(i);
    }
    int at(int offset) const
    {
        return 1 + int(std::lower_bound(breaks_.begin(), breaks_.end(), offset) - breaks_.begin());
    }

private:
    std::vector<int> breaks_;
};

// Refusal for a statement with no transactions, naming its period when both dates are valid.
QString periodText(const QDate& start, const QDate& end)
{
    if (start.isValid() && end.isValid())
        return QStringLiteral("O arquivo não tem lançamentos no período de %1 a %2.")
            .arg(start.toString(QStringLiteral("dd/MM/yyyy")),
                 end.toString(QStringLiteral("dd/MM/yyyy")));
    return QStringLiteral("O arquivo não tem lançamentos.");
}

// A header VERSION of two or more digits is split after the first one: "102" gives "OFX 1.02",
// "220" gives "OFX 2.20". Otherwise the XML flag decides.
QString versionName(const QMap<QString, QString>& header, bool xml)
{
    const QString v = header.value(QStringLiteral("VERSION"));
    if (v.size() >= 2 && std::all_of(v.begin(), v.end(), [](QChar c) { return c.isDigit(); }))
        return QStringLiteral("OFX %1.%2").arg(v.left(1), v.mid(1));
    return xml ? QStringLiteral("OFX 2") : QStringLiteral("OFX 1");
}

// The values of one statement aggregate, outside its transactions.
struct OwnerValues {
    QHash<QString, QString> values;
    // Keeps the first value seen for a key; later repeats are ignored.
    void take(const QString& key, const QString& value)
    {
        if (!values.contains(key))
            values.insert(key, value);
    }
    QString get(const QString& key) const { return values.value(key); }
};

const QString kFuture = QStringLiteral(
    "Lançamento futuro (agendado): não será importado se você não marcar. No banco, exporte só "
    "os lançamentos realizados.");
const QString kUndecodable =
    QStringLiteral("Caracteres ilegíveis no texto do banco; confira a codificação do arquivo.");

// Both readings are shown as absolute values; the sign has no part in the choice.
QString ambiguousText(const QString& raw, qint64 decimals, qint64 thousands)
{
    return QStringLiteral("Valor ambíguo: %1 pode ser %2 ou %3. Escolha:")
        .arg(raw.trimmed(), Amounts::currency(decimals < 0 ? -decimals : decimals),
             Amounts::currency(thousands < 0 ? -thousands : thousands));
}

}  // namespace

OfxReader::Result OfxReader::read(const QString& text, const Options& options)
{
    Result result;
    const OfxTokenizer::Result tokens = OfxTokenizer::tokenize(text);
    const Tree tree = build(tokens.tokens, int(text.size()));
    const std::vector<Node>& nodes = tree.nodes;
    const LineNumbers lineNumbers(text);

    bool ofc = false;
    // XML files are recognised by a processing instruction in their first 4096 characters.
    bool xml = text.left(4096).contains(QLatin1String("<?xml"), Qt::CaseInsensitive);
    // The file is OFC only when an OFC node comes before any OFX node.
    for (const Node& n : nodes) {
        if (n.name == QLatin1String("OFC")) {
            ofc = true;
            break;
        }
        if (n.name == QLatin1String("OFX"))
            break;
    }
    result.version = ofc ? QStringLiteral("OFC") : versionName(tokens.header, xml);

    // Nearest statement aggregate and transaction of every node.
    const int count = int(nodes.size());
    // Built in one forward pass, which works because every parent precedes its child. A statement
    // aggregate owns itself and resets the transaction, so a statement nested in a transaction
    // starts fresh.
    std::vector<int> owner(size_t(count), -1), trn(size_t(count), -1);
    for (int i = 0; i < count; ++i) {
        const Node& n = nodes[size_t(i)];
        const int p = n.parent;
        if (isOwnerName(n.name)) {
            owner[size_t(i)] = i;
            trn[size_t(i)] = -1;
        } else {
            owner[size_t(i)] = p >= 0 ? owner[size_t(p)] : -1;
            trn[size_t(i)] = n.name == QLatin1String("STMTTRN") ? i : p >= 0 ? trn[size_t(p)] : -1;
        }
    }

    // The bank's status: any code other than 0 stops the file.
    for (int i = 0; i < count; ++i) {
        const Node& n = nodes[size_t(i)];
        QString code;
        if (n.name == QLatin1String("STATUS") && !n.text.isEmpty())
            code = n.text;
        else if (n.name == QLatin1String("CODE") && n.parent >= 0 &&
                 nodes[size_t(n.parent)].name == QLatin1String("STATUS"))
            code = n.text;
        else
            continue;
        bool numeric = false;
        const int value = code.toInt(&numeric);
        if (!numeric || value == 0)
            continue;
        QString message;
        const int status = n.name == QLatin1String("STATUS") ? i : n.parent;
        // Children follow their parent in file order, so the search for a MESSAGE child starts
        // just after the status node.
        for (int j = status + 1; j < count && message.isEmpty(); ++j)
            if (nodes[size_t(j)].parent == status &&
                nodes[size_t(j)].name == QLatin1String("MESSAGE"))
                message = nodes[size_t(j)].text;
        result.refusal =
            QStringLiteral("O banco gerou o arquivo com erro: %1.")
                .arg(message.isEmpty() ? QStringLiteral("código %1").arg(code) : message);
        return result;
    }

    // Values of each statement aggregate, and its transactions in file order.
    QHash<int, OwnerValues> values;
    std::vector<int> owners;  // in file order; -1 for transactions outside any statement
    QHash<int, std::vector<int>> transactions;
    for (int i = 0; i < count; ++i) {
        const Node& n = nodes[size_t(i)];
        if (isOwnerName(n.name)) {
            owners.push_back(i);
            continue;
        }
        if (n.name == QLatin1String("STMTTRN")) {
            const int o = owner[size_t(i)];
            // Transactions outside any statement share the key -1, which enters owners once, at
            // the first such transaction.
            if (!transactions.contains(o) && o < 0)
                owners.push_back(-1);
            transactions[o].push_back(i);
            continue;
        }
        // Skips leaves inside transactions, outside every statement, and at top level.
        if (trn[size_t(i)] >= 0 || owner[size_t(i)] < 0 || n.parent < 0)
            continue;
        const QString parent = nodes[size_t(n.parent)].name;
        OwnerValues& v = values[owner[size_t(i)]];
        // Account fields count only under an account aggregate and balance fields only under
        // LEDGERBAL; CURDEF, DTSTART, DTEND and LEDGER count under any other parent, such as
        // BANKTRANLIST.
        if (parent == QLatin1String("BANKACCTFROM") || parent == QLatin1String("ACCTFROM") ||
            parent == QLatin1String("CCACCTFROM")) {
            if (n.name == QLatin1String("BANKID") || n.name == QLatin1String("BRANCHID") ||
                n.name == QLatin1String("ACCTID") || n.name == QLatin1String("ACCTTYPE"))
                v.take(n.name, n.text);
        } else if (parent == QLatin1String("LEDGERBAL")) {
            if (n.name == QLatin1String("BALAMT") || n.name == QLatin1String("DTASOF"))
                v.take(n.name, n.text);
        } else if (n.name == QLatin1String("CURDEF") || n.name == QLatin1String("DTSTART") ||
                   n.name == QLatin1String("DTEND") || n.name == QLatin1String("LEDGER")) {
            v.take(n.name, n.text);
        }
    }

    // An OFC account statement that holds a statement aggregate lends it its values.
    const auto valueOf = [&](int o, const QString& key) {
        // Returns the first nonempty value found on the aggregate itself or on an enclosing one,
        // walking outward. For -1 the loop never runs and the value is empty.
        for (int at = o; at >= 0;) {
            const QString v = values.value(at).get(key);
            if (!v.isEmpty())
                return v;
            const int p = nodes[size_t(at)].parent;
            at = p >= 0 ? owner[size_t(p)] : -1;
        }
        return QString();
    };
    // The aggregates that enclose another statement aggregate.
    QSet<int> lenders;
    for (int o : owners)
        if (o >= 0 && nodes[size_t(o)].parent >= 0 && owner[size_t(nodes[size_t(o)].parent)] >= 0)
            lenders.insert(owner[size_t(nodes[size_t(o)].parent)]);

    bool cardSkipped = false;
    for (int o : owners) {
        const std::vector<int> trns = transactions.value(o);
        // Openings count every transaction, card ones included, before any is skipped.
        result.openings += int(trns.size());
        if (o >= 0 && nodes[size_t(o)].name == QLatin1String("CCSTMTRS")) {
            cardSkipped = true;
            result.cardLinesSkipped += int(trns.size());
            continue;
        }
        if (o >= 0 && trns.empty() && lenders.contains(o))
            continue;  // its values went to the statement inside it
        Statement s;
        s.bankId = valueOf(o, QStringLiteral("BANKID"));
        s.branchId = valueOf(o, QStringLiteral("BRANCHID"));
        s.accountId = valueOf(o, QStringLiteral("ACCTID"));
        s.accountType = valueOf(o, QStringLiteral("ACCTTYPE"));
        s.currency = valueOf(o, QStringLiteral("CURDEF")).toUpper();
        s.start = StatementDates::ofx(valueOf(o, QStringLiteral("DTSTART")));
        s.end = StatementDates::ofx(valueOf(o, QStringLiteral("DTEND")));
        s.openings = int(trns.size());

        // An empty currency is accepted; BRC only warns, and any other code refuses the statement
        // while still reading its lines.
        if (s.currency == QLatin1String("BRC"))
            s.warnings << QStringLiteral(
                "O banco informou a moeda como BRC; os valores foram lidos como reais (BRL).");
        else if (!s.currency.isEmpty() && s.currency != QLatin1String("BRL"))
            s.refusal = QStringLiteral("O extrato está em %1; o Tesourim trabalha só em reais.")
                            .arg(s.currency);
        if (trns.empty() && s.refusal.isEmpty())
            s.refusal = periodText(s.start, s.end);

        for (int t : trns) {
            QHash<QString, QString> f;
            QString payeeName;
            // Scans the nodes after the transaction until the first one outside it that begins
            // past its end.
            for (int j = t + 1; j < count; ++j) {
                const Node& leaf = nodes[size_t(j)];
                if (trn[size_t(j)] != t) {
                    if (leaf.begin >= nodes[size_t(t)].end)
                        break;
                    continue;
                }
                const QString parent = nodes[size_t(leaf.parent)].name;
                // Only the first PAYEE NAME is kept, apart from NAME. Other leaves count only as
                // direct children or under GENTRN, where the first occurrence of each name wins;
                // leaves of other nested aggregates are ignored.
                if (parent == QLatin1String("PAYEE") && leaf.name == QLatin1String("NAME")) {
                    if (payeeName.isEmpty())
                        payeeName = leaf.text;
                } else if (leaf.parent == t || parent == QLatin1String("GENTRN")) {
                    if (!f.contains(leaf.name))
                        f.insert(leaf.name, leaf.text);
                }
            }
            const Node& node = nodes[size_t(t)];
            const int number = lineNumbers.at(node.begin);
            const auto unreadable = [&](const QString& reason) {
                s.unreadable.push_back({number, rawText(text, node), reason});
            };
            // A transaction cut off by the end of the file is reported with its raw text and not
            // read.
            if (!node.complete) {
                unreadable(QStringLiteral("lançamento incompleto"));
                continue;
            }
            const QString posted = f.value(QStringLiteral("DTPOSTED"));
            const QDate date = StatementDates::ofx(posted);
            if (!date.isValid()) {
                unreadable(posted.isEmpty() ? QStringLiteral("sem data")
                                            : QStringLiteral("data ilegível: %1").arg(posted));
                continue;
            }
            const QString amountText = f.value(QStringLiteral("TRNAMT"));
            const Amounts::Reading amount = Amounts::parse(amountText);
            if (!amount.ok()) {
                unreadable(amountText.isEmpty()
                               ? QStringLiteral("sem valor")
                               : QStringLiteral("valor ilegível: %1").arg(amountText));
                continue;
            }
            Statement::Line line;
            line.number = number;
            line.date = date;
            line.cents = amount.cents;
            line.rawAmount = amountText;
            line.fitid = f.value(QStringLiteral("FITID"));
            line.trntype = f.value(QStringLiteral("TRNTYPE")).toUpper();
            // OFC files give the type as a digit: 0 is taken as a credit and 1 as a debit.
            if (ofc && line.trntype == QLatin1String("0"))
                line.trntype = QStringLiteral("CREDIT");
            else if (ofc && line.trntype == QLatin1String("1"))
                line.trntype = QStringLiteral("DEBIT");
            line.userDate = StatementDates::ofx(f.value(QStringLiteral("DTUSER")));
            // The document number falls back from CHECKNUM to CHKNUM to REFNUM.
            line.document = f.value(QStringLiteral("CHECKNUM"));
            if (line.document.isEmpty())
                line.document = f.value(QStringLiteral("CHKNUM"));
            if (line.document.isEmpty())
                line.document = f.value(QStringLiteral("REFNUM"));
            QString name = f.value(QStringLiteral("NAME"));
            if (name.isEmpty())
                name = payeeName;
            const QString memo = f.value(QStringLiteral("MEMO"));
            // Either part alone when the other is empty, the name alone when the memo repeats it,
            // else both: NAME "PIX" and MEMO "JOAO" give "PIX - JOAO".
            line.text = name.isEmpty()                   ? memo
                        : memo.isEmpty() || memo == name ? name
                                                         : name + QStringLiteral(" - ") + memo;
            // Text alone does not make a balance row: the line must also lack a FITID or have a
            // zero amount.
            if ((line.fitid.isEmpty() || line.cents == 0) &&
                TextNormalizer::isBalanceText(line.text))
                line.lineClass = Statement::LineClass::Balance;
            if (amount.status == Amounts::Status::Ambiguous) {
                line.ambiguousAmount = true;
                line.alternativeCents = amount.alternativeCents;
            }
            s.lines.push_back(line);
        }

        // Every amount positive while some lines are debits: the bank lost the sign.
        bool anyNegative = false, positiveDebit = false;
        for (const Statement::Line& l : s.lines) {
            if (l.lineClass != Statement::LineClass::Movement)
                continue;
            anyNegative = anyNegative || l.cents < 0;
            positiveDebit = positiveDebit || (l.cents > 0 && debitTypes().contains(l.trntype));
        }
        // Only movement lines count. With no answer yet a question is asked; a yes negates the
        // debit-typed movements, both readings of the amount, and a no leaves them as read.
        if (!anyNegative && positiveDebit) {
            if (!options.debitsAreOutflows.has_value()) {
                // The last field is the line index that ambiguous-amount questions fill in; this
                // question belongs to the whole statement and carries -1.
                s.questions.push_back(
                    {Statement::Question::Kind::PositiveDebits,
                     QStringLiteral("Todos os valores do arquivo são positivos, mas há débitos. "
                                    "Tratar os débitos como saídas?"),
                     {QStringLiteral("Sim"), QStringLiteral("Não")},
                     {},
                     -1});
            } else if (*options.debitsAreOutflows) {
                for (Statement::Line& l : s.lines)
                    if (l.lineClass == Statement::LineClass::Movement &&
                        debitTypes().contains(l.trntype)) {
                        l.cents = -l.cents;
                        l.alternativeCents = -l.alternativeCents;
                    }
            }
        }

        // Runs after any sign change, so the ambiguous-amount choices show the amounts as they
        // will be imported.
        for (int i = 0; i < int(s.lines.size()); ++i) {
            Statement::Line& l = s.lines[size_t(i)];
            // U+FFFD is the Unicode replacement character, left in the text where bytes could not
            // be decoded.
            if (l.text.contains(QChar(0xFFFD)))
                l.warnings << kUndecodable;
            if (l.ambiguousAmount) {
                const QString q = ambiguousText(l.rawAmount, l.alternativeCents, l.cents);
                l.warnings << q;
                s.questions.push_back(
                    {Statement::Question::Kind::AmbiguousAmount,
                     q,
                     {Amounts::currency(l.alternativeCents), Amounts::currency(l.cents)},
                     {},
                     i});
            }
            // Only movements are flagged as future, when dated after the statement's end or after
            // the given today.
            if (l.lineClass == Statement::LineClass::Movement &&
                ((s.end.isValid() && l.date > s.end) ||
                 (options.today.isValid() && l.date > options.today))) {
                l.future = true;
                l.warnings << kFuture;
            }
            if (l.lineClass == Statement::LineClass::Balance)
                l.warnings << QStringLiteral("Linha de saldo do banco; não é um lançamento.");
        }

        // The balance the bank informs, which may have been written without its cents.
        const QString balanceText = valueOf(o, QStringLiteral("BALAMT")).isEmpty()
                                        ? valueOf(o, QStringLiteral("LEDGER"))
                                        : valueOf(o, QStringLiteral("BALAMT"));
        const Amounts::Reading balance = Amounts::parse(balanceText);
        if (balance.ok()) {
            s.hasBalance = true;
            s.balanceCents = balance.cents;
            s.balanceDate = StatementDates::ofx(valueOf(o, QStringLiteral("DTASOF")));
            // Without DTASOF the balance is dated at the statement's end.
            if (!s.balanceDate.isValid())
                s.balanceDate = s.end;
            if (!balance.decimalMark) {
                // The file's own balance rows tell: the first one plus every movement, or any
                // one of them, equal to the amount read as cents.
                QSet<qint64> references;
                // The running total starts at the first balance row and adds each later line that
                // is not a balance row; movements before that first row are left out.
                qint64 running = 0;
                bool opened = false;
                for (const Statement::Line& l : s.lines) {
                    if (l.lineClass == Statement::LineClass::Balance) {
                        references.insert(l.cents);
                        if (!opened) {
                            opened = true;
                            running = l.cents;
                        }
                    } else if (opened) {
                        running += l.cents;
                    }
                }
                if (opened)
                    references.insert(running);
                // If the reading of a balance without a decimal mark gives 123400, asCents is
                // 1234. That value is taken only when it matches a reference and the reading
                // itself matches none.
                const qint64 asCents = balance.cents / 100;
                if (references.contains(asCents) && !references.contains(balance.cents)) {
                    s.balanceCents = asCents;
                    s.warnings << QStringLiteral(
                                      "O saldo informado parece sem centavos: lido como %1.")
                                      .arg(Amounts::currency(asCents));
                }
            }
        }
        result.statements.push_back(s);
    }
    // This warning is the first one added, which the refusal below relies on to pick it.
    if (cardSkipped)
        result.warnings << QStringLiteral(
            "Extratos de cartão de crédito ainda não são importados; só a conta corrente deste "
            "arquivo será lida.");
    if (tree.truncatedInTransaction)
        result.warnings << QStringLiteral(
            "O arquivo parece incompleto (terminou no meio de um lançamento). Confira se o "
            "download terminou.");
    // When every statement was a card statement, the refusal repeats the card warning.
    if (result.statements.empty())
        result.refusal = cardSkipped ? result.warnings.first()
                                     : QStringLiteral("O arquivo não tem lançamentos.");
    return result;
}
