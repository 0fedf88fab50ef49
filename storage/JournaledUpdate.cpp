/*
 * Packs rows into byte texts and hands them to one prepared EXECUTE BLOCK, which updates each row
 * by its key and inserts its undo line into DESFAZER_LINHA. line() turns a row into its key, one
 * token per column, and the before and after images, each ended by byte 1. run() gathers those
 * lines into packs of at most kPackBytes and binds two packs to each execution of the block.
 * prepared() builds the block text from the column list and keeps one prepared query for each
 * transaction serial. Amounts travel as an integer mantissa and a power of two, so the block
 * rebuilds the same double.
 */
#include "storage/JournaledUpdate.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"
#include "storage/UndoRecording.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include <cfloat>
#include <cmath>

namespace {
// The lines travel in two texts of at most this many bytes per run of the block; each field of a
// line ends with the byte 1, which none of them holds (a compact JSON text writes a control
// character escaped). A value is empty for null, else "=" and its text.
constexpr int kPackBytes = 30000;
const char kEnd = '\x01';

// Only QVariants of integer kinds count here. A double that holds a whole number does not, so an
// Integer column given 3.0 refuses the row.
bool isInteger(const QVariant& v)
{
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
            return true;
        default:
            return false;
    }
}

// An amount as "mantissa exponent", its value mantissa * 2^exponent exactly; empty when it has no
// such form the block reads back bit for bit (not finite, a negative zero, or too small).
QByteArray exactAmount(const QVariant& v)
{
    double d = 0;
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        d = v.toDouble();
    else if (isInteger(v))
        d = double(v.toLongLong());
    else
        return QByteArray();
    // Zero is written as "0 0". A negative zero is refused, because a zero mantissa cannot carry
    // its sign.
    if (d == 0)
        return std::signbit(d) ? QByteArray() : QByteArrayLiteral("0 0");
    // Infinities, NaN and subnormals below DBL_MIN have no mantissa-and-exponent form that the
    // block's BIGINT and POWER rebuild exactly.
    if (!std::isfinite(d) || std::abs(d) < DBL_MIN)
        return QByteArray();
    int exponent = 0;
    // frexp gives a fraction in [0.5, 1), and scaling it by 2^DBL_MANT_DIG makes it a whole number
    // exactly. Example: 3.0 gives fraction 0.75 and exponent 2, so the mantissa is
    // 6755399441055744 and the text is "6755399441055744 -51"; 6755399441055744 * 2^-51 is 3.
    const double fraction = std::frexp(d, &exponent);
    const auto mantissa = static_cast<qint64>(std::ldexp(fraction, DBL_MANT_DIG));
    return QByteArray::number(mantissa) + ' ' + QByteArray::number(exponent - DBL_MANT_DIG);
}

// The value's token (without its end), or a null array when it cannot travel.
QByteArray token(const QVariant& v, Field::Type type)
{
    // A null or invalid value gives an empty but non-null array. Its field is then empty, which
    // the block reads as NULL. The null array is kept to mean "cannot travel".
    if (v.isNull() || !v.isValid())
        return QByteArray("");
    QByteArray text;
    switch (type) {
        case Field::Type::Float:
            text = exactAmount(v);
            break;
        case Field::Type::Integer:
        case Field::Type::SmallInt:
            if (isInteger(v))
                text = QByteArray::number(v.toLongLong());
            break;
        case Field::Type::Date:
            if (v.metaType().id() == QMetaType::QDate && v.toDate().isValid())
                text = v.toDate().toString(Qt::ISODate).toLatin1();
            break;
        case Field::Type::FixedText:
        case Field::Type::Text: {
            if (v.metaType().id() != QMetaType::QString)
                break;
            const QString s = v.toString();
            // Any character at or above 0x80, or equal to the end byte, refuses the row. This way
            // toLatin1 keeps each character as one byte, and no field holds a separator.
            for (const QChar c : s)
                if (c.unicode() >= 0x80 || c.unicode() == kEnd)
                    return QByteArray();
            text = s.toLatin1();
            // A non-null empty array keeps an empty text from being taken as refused at the null
            // check below. Its token becomes "=", which the block turns into an empty string
            // rather than NULL.
            if (text.isEmpty())
                text = QByteArray("");  // an empty text, not null
            break;
        }
    }
    // A value whose kind does not match the column type leaves text null, so the whole row is
    // refused.
    if (text.isNull())
        return QByteArray();
    return '=' + text;
}
}  // namespace

JournaledUpdate::JournaledUpdate(Database& db, const QString& table, const QString& keyColumn,
                                 std::vector<Column> columns)
    : db_(db),
      table_(table.toUpper()),
      keyColumn_(keyColumn.toUpper()),
      columns_(std::move(columns))
{
}

JournaledUpdate::~JournaledUpdate() = default;

QByteArray JournaledUpdate::line(const Row& row) const
{
    const QString key = row.key.toString();
    // A row whose columns are set is there after its update; an empty image stands for no row.
    if (key.isEmpty() || (!columns_.empty() && row.after.isEmpty()))
        return QByteArray();
    QByteArray text = key.toUtf8() + kEnd;
    for (const auto& [name, type] : columns_) {
        // A column missing from row.values gives an invalid QVariant, so its token is empty and
        // the block stores NULL.
        const QByteArray t = token(row.values.value(name), type);
        if (t.isNull())
            return QByteArray();
        text += t + kEnd;
    }
    text += row.before.toUtf8() + kEnd + row.after.toUtf8() + kEnd;
    // The key, each column, the before image and the after image each end with one byte 1, so a
    // line holds exactly columns + 3 of them; with two columns that is five. Any extra byte means
    // the key or an image contains one, which would shift every field after it. The length check
    // keeps a line within one pack and within the block's VARCHAR(30000).
    if (text.size() > kPackBytes || text.count(kEnd) != int(columns_.size()) + 3)
        return QByteArray();
    return text;
}

bool JournaledUpdate::carries(const Row& row) const
{
    return !line(row).isEmpty();
}

QSqlQuery& JournaledUpdate::prepared()
{
    // A statement prepared in one transaction is run in that one only.
    if (query_ && db_.transaction().serial() == serial_)
        return *query_;
    serial_ = db_.transaction().serial();
    QString declared, parse, sets;
    // Each column becomes a block variable Cn typed like its column, a parse step that cuts the
    // next field out of D starting at position I, and an assignment "NAME = :Cn" in the update's
    // SET list.
    for (size_t i = 0; i < columns_.size(); ++i) {
        const auto& [name, type] = columns_[i];
        const QString var = QStringLiteral("C%1").arg(i);
        declared += QStringLiteral("DECLARE %1 TYPE OF COLUMN %2.%3;\n").arg(var, table_, name);
        parse += QStringLiteral(
            "      P = POSITION(E, D, I); T = SUBSTRING(D FROM I FOR P - I); "
            "I = P + 1;\n");
        // For an amount, the token "=m e" is split at its space: m is cast to BIGINT and
        // multiplied by 2 raised to e, and an empty token gives NULL. For every other type the
        // leading "=" is stripped.
        if (type == Field::Type::Float)
            parse += QStringLiteral(
                         "      IF (T = '') THEN %1 = NULL; ELSE BEGIN Q = POSITION(SP, T); %1 = "
                         "CAST(SUBSTRING(T FROM 2 FOR Q - 2) AS BIGINT) * POWER(2e0, "
                         "CAST(SUBSTRING(T FROM Q + 1) AS INTEGER)); END\n")
                         .arg(var);
        else
            parse +=
                QStringLiteral("      %1 = IIF(T = '', NULL, SUBSTRING(T FROM 2));\n").arg(var);
        if (!sets.isEmpty())
            sets += QStringLiteral(", ");
        sets += name + QStringLiteral(" = :") + var;
    }
    // S runs over D1 and then D2. Each pass walks its text from I = 1, reading the key, the
    // columns, the before image and the after image in the order line() wrote them. ORDEM rises by
    // one before each insert, and empty images become NULL. A null D2 has a null OCTET_LENGTH,
    // which COALESCE turns into 0, so that pass does nothing.
    const QString block =
        QStringLiteral(
            "EXECUTE BLOCK (ACAO INTEGER = ?, ORDEM INTEGER = ?, "
            "D1 VARCHAR(30000) CHARACTER SET OCTETS = ?, D2 VARCHAR(30000) CHARACTER SET OCTETS = "
            "?)\n"
            "AS\n"
            "DECLARE D VARCHAR(30000) CHARACTER SET OCTETS;\n"
            "DECLARE T VARCHAR(30000) CHARACTER SET OCTETS;\n"
            "DECLARE KT VARCHAR(100) CHARACTER SET OCTETS;\n"
            "DECLARE A VARCHAR(30000) CHARACTER SET OCTETS;\n"
            "DECLARE B VARCHAR(30000) CHARACTER SET OCTETS;\n"
            "DECLARE E CHAR(1) CHARACTER SET OCTETS;\n"
            "DECLARE SP CHAR(1) CHARACTER SET OCTETS;\n"
            "DECLARE S INTEGER = 0;\n"
            "DECLARE I INTEGER;\n"
            "DECLARE P INTEGER;\n"
            "DECLARE Q INTEGER;\n") +
        (columns_.empty()
             ? QString()
             : QStringLiteral("DECLARE K TYPE OF COLUMN %1.%2;\n").arg(table_, keyColumn_)) +
        declared +
        QStringLiteral(
            "BEGIN\n"
            "  E = ASCII_CHAR(1);\n"
            "  SP = ASCII_CHAR(32);\n"
            "  WHILE (S < 2) DO BEGIN\n"
            "    D = IIF(S = 0, D1, D2);\n"
            "    S = S + 1;\n"
            "    I = 1;\n"
            "    WHILE (I <= COALESCE(OCTET_LENGTH(D), 0)) DO BEGIN\n"
            "      P = POSITION(E, D, I); KT = SUBSTRING(D FROM I FOR P - I); I = P + 1;\n") +
        (columns_.empty() ? QString() : QStringLiteral("      K = KT;\n")) + parse +
        QStringLiteral(
            "      P = POSITION(E, D, I); A = SUBSTRING(D FROM I FOR P - I); I = P + 1;\n"
            "      P = POSITION(E, D, I); B = SUBSTRING(D FROM I FOR P - I); I = P + 1;\n"
            "%2"
            "      ORDEM = ORDEM + 1;\n"
            "      INSERT INTO DESFAZER_LINHA (ACAO, ORDEM, TABELA, CAMPO_CHAVE, CHAVE, ANTES, "
            "DEPOIS) VALUES (:ACAO, :ORDEM, '%1', '%3', :KT, IIF(:A = '', NULL, :A), "
            "IIF(:B = '', NULL, :B));\n"
            "    END\n"
            "  END\n"
            "END")
            .arg(table_,
                 columns_.empty() ? QString()
                                  : QStringLiteral("      UPDATE %1 SET %2 WHERE %3 = :K;\n")
                                        .arg(table_, sets, keyColumn_),
                 keyColumn_);
    query_ = std::make_unique<QSqlQuery>(db_.connection());
    query_->setForwardOnly(true);
    const auto call = db_.call();
    if (!query_->prepare(block)) {
        const QSqlError e = query_->lastError();
        // The failed query is dropped, so the next call prepares again instead of reusing it.
        query_.reset();
        throw db_.error(e);
    }
    return *query_;
}

void JournaledUpdate::run(UndoRecording& journal, const std::vector<Row>& rows,
                          const std::function<void(int written)>& progress)
{
    if (rows.empty())
        return;
    db_.transaction().ensureStarted();
    // packs and counts grow together: counts[i] is the number of lines in packs[i].
    std::vector<QByteArray> packs(1);
    std::vector<int> counts(1, 0);
    for (const Row& row : rows) {
        const QByteArray text = line(row);
        if (text.isEmpty())
            throw DatabaseError(QStringLiteral("Um lançamento não pôde ser gravado."), false);
        // A new pack starts when this line would push the current pack past kPackBytes. Because
        // line() keeps each line within kPackBytes, every pack fits the block's parameters.
        if (packs.back().size() + text.size() > kPackBytes) {
            packs.emplace_back();
            counts.push_back(0);
        }
        packs.back() += text;
        ++counts.back();
    }
    // The block adds one to ORDEM before each insert. Starting one below therefore gives the first
    // line the value reserveLines returned, and the others follow it: a return of 41 for three
    // rows numbers them 41, 42 and 43.
    int order = journal.reserveLines(int(rows.size())) - 1;
    const int action = journal.action();
    int written = 0;
    // Two packs per run of the block.
    for (size_t at = 0; at < packs.size(); at += 2) {
        QSqlQuery& q = prepared();
        q.addBindValue(action);
        q.addBindValue(order);
        q.addBindValue(packs[at]);
        // When the number of packs is odd, the last run carries one pack and a null second text.
        q.addBindValue(at + 1 < packs.size() ? packs[at + 1] : QByteArray());
        const int count = counts[at] + (at + 1 < counts.size() ? counts[at + 1] : 0);
        {
            const auto call = db_.call();
            db_.transaction().noteWrite();
            if (!q.exec())
                throw db_.error(q.lastError());
        }
        // order moves on by the lines this run wrote, so the next run continues the numbering
        // where this one stopped.
        order += count;
        written += count;
        if (progress)
            progress(written);
    }
}
