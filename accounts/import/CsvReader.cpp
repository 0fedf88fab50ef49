/*
 * Parses decoded CSV text into records, chooses the delimiter and header row, maps columns to
 * roles and builds a Statement. read drives everything. It reuses or detects the delimiter and
 * splits the text into records. It then locates a header: an exact match of the saved one, a
 * changed one, or a row of known words. Roles come from the saved profile or from rolesFromHeader.
 * Rows are read in two passes: the first gathers cells, amounts and date parts; the second, once
 * the day/month order is settled, emits lines, unreadable rows and questions. The returned profile
 * carries the delimiter, the header text and any date order the file proved.
 */
#include "accounts/import/CsvReader.h"

#include "accounts/import/Amounts.h"
#include "accounts/import/StatementDates.h"
#include "accounts/import/TextNormalizer.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

namespace {

const QSet<QString>& headerWords()
{
    // A cell counts towards isHeader's threshold of two when any word TextNormalizer::words gives
    // for it is in this set.
    static const QSet<QString> words = {
        QStringLiteral("DATA"),          QStringLiteral("LANCAMENTO"), QStringLiteral("HISTORICO"),
        QStringLiteral("DESCRICAO"),     QStringLiteral("DOCUMENTO"),  QStringLiteral("VALOR"),
        QStringLiteral("CREDITO"),       QStringLiteral("DEBITO"),     QStringLiteral("SALDO"),
        QStringLiteral("IDENTIFICADOR"), QStringLiteral("TIPO"),       QStringLiteral("NATUREZA"),
        QStringLiteral("DATE"),          QStringLiteral("TITLE"),      QStringLiteral("AMOUNT"),
        QStringLiteral("DESCRIPTION")};
    return words;
}

bool hasWord(const QStringList& words, const char* word)
{
    return words.contains(QLatin1String(word));
}

// The sign an indicator cell gives: -1 out, +1 in, 0 unknown.
int indicatorSign(const QString& cell)
{
    // Compared after TextNormalizer::plain and trimming; any other text, empty included, gives 0,
    // which leaves the amount's own sign.
    const QString v = TextNormalizer::plain(cell).trimmed();
    static const QSet<QString> out = {QStringLiteral("D"), QStringLiteral("DEB"),
                                      QStringLiteral("DEBITO"), QStringLiteral("-"),
                                      QStringLiteral("SAIDA")};
    static const QSet<QString> in = {QStringLiteral("C"), QStringLiteral("CRED"),
                                     QStringLiteral("CREDITO"), QStringLiteral("+"),
                                     QStringLiteral("ENTRADA")};
    return out.contains(v) ? -1 : in.contains(v) ? 1 : 0;
}

bool blank(const QStringList& cells)
{
    // Also true for an empty list; read skips such rows before any parsing.
    return std::all_of(cells.begin(), cells.end(),
                       [](const QString& c) { return c.trimmed().isEmpty(); });
}

QString cell(const QStringList& cells, int column)
{
    // A column of -1 or past the row's end gives a null string, so a role without a column reads
    // as empty.
    return column >= 0 && column < cells.size() ? cells.at(column).trimmed() : QString();
}

// Non-strict in either direction, so equal neighbours and lists of zero or one date count as
// ordered; 01/02, 01/02, 03/02 is ordered, while 05/02, 01/02, 07/02 is not.
bool monotonic(const std::vector<QDate>& dates)
{
    bool up = true, down = true;
    for (size_t i = 1; i < dates.size(); ++i) {
        up = up && dates[i - 1] <= dates[i];
        down = down && dates[i - 1] >= dates[i];
    }
    return up || down;
}

qint64 span(const std::vector<QDate>& dates)
{
    // Days from the earliest to the latest date, or 0 when there are none.
    if (dates.empty())
        return 0;
    const auto [low, high] = std::minmax_element(dates.begin(), dates.end());
    return low->daysTo(*high);
}

// Attached to every non-balance line dated after the `today` passed to read.
const QString kFuture = QStringLiteral(
    "Lançamento futuro (agendado): não será importado se você não marcar. No banco, exporte só "
    "os lançamentos realizados.");

}  // namespace

std::vector<CsvReader::Record> CsvReader::records(const QString& text, QChar delimiter, int limit)
{
    // Scans the text once, ending records on CR, LF or CRLF outside quotes. A quote opens a quoted
    // field only when the field so far is blank, and a doubled quote inside it yields one quote. A
    // limit of 0 or more stops after that many records.
    std::vector<Record> out;
    const int n = int(text.size());
    int i = 0;
    // Counts physical lines, including breaks inside quoted fields, so each Record.line is where
    // its record starts.
    int line = 1;
    while (i < n && (limit < 0 || int(out.size()) < limit)) {
        Record r;
        r.line = line;
        const int start = i;
        QString field;
        bool quoted = false;  // inside quotes
        bool any = false;
        while (i < n) {
            const QChar c = text.at(i);
            if (quoted) {
                if (c == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        field.append(c);
                        i += 2;
                        continue;
                    }
                    quoted = false;
                    ++i;
                    continue;
                }
                if (c == QLatin1Char('\n'))
                    ++line;
                field.append(c);
                ++i;
                continue;
            }
            // Clearing drops any whitespace before the opening quote; a quote appearing after
            // other text in a field is kept as an ordinary character.
            if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
                quoted = true;
                field.clear();
                any = true;
                ++i;
                continue;
            }
            if (c == delimiter) {
                r.cells << field;
                field.clear();
                any = true;
                ++i;
                continue;
            }
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                break;
            field.append(c);
            any = true;
            ++i;
        }
        const int end = i;
        // One CR, one LF or one CRLF is consumed, and the line count advances once for it.
        if (i < n && text.at(i) == QLatin1Char('\r'))
            ++i;
        if (i < n && text.at(i) == QLatin1Char('\n'))
            ++i;
        ++line;
        // A line with neither a character nor a delimiter adds no record, though the line count
        // has still moved on.
        if (!any)
            continue;  // an empty line
        r.cells << field;
        r.begin = start;
        // begin and length cover the record without its line break, which is what Record::raw
        // returns.
        r.length = end - start;
        out.push_back(r);
    }
    return out;
}

QChar CsvReader::detectDelimiter(const QString& text)
{
    // For each candidate, finds the field count above 1 shared by most of the first 20 records
    // (ties go to more fields). The candidate with the most such records wins, ties going to more
    // fields, then to the earlier candidate. E.g. 20 lines of 5 fields under ';' beat 20 lines of
    // 2 fields under ','. If no candidate splits any line, ';' is returned.
    const QChar candidates[] = {QLatin1Char(';'), QLatin1Char(','), QLatin1Char('\t'),
                                QLatin1Char('|')};
    QChar best = candidates[0];
    int bestLines = 0, bestFields = 0;
    for (QChar d : candidates) {
        std::map<int, int> counts;
        for (const Record& r : records(text, d, 20))
            ++counts[int(r.cells.size())];
        int lines = 0, fields = 0;
        for (const auto& [size, seen] : counts)
            if (size > 1 && (seen > lines || (seen == lines && size > fields))) {
                lines = seen;
                fields = size;
            }
        if (lines > bestLines || (lines == bestLines && lines > 0 && fields > bestFields)) {
            best = d;
            bestLines = lines;
            bestFields = fields;
        }
    }
    return best;
}

bool CsvReader::isHeader(const QStringList& cells)
{
    // Counts cells, not words: one cell "Data Valor" counts once, so two different cells must hold
    // known words.
    int known = 0;
    for (const QString& c : cells) {
        const QStringList words = TextNormalizer::words(c);
        if (std::any_of(words.begin(), words.end(),
                        [](const QString& w) { return headerWords().contains(w); }))
            ++known;
    }
    return known >= 2;
}

CsvProfile CsvReader::rolesFromHeader(const QStringList& cells)
{
    CsvProfile p;
    int indicator = -1;
    // Each cell takes the first role in the chain below that matches. Only the first DATA cell
    // becomes the date; a later "Data Lançamento" falls through to the description. Only the first
    // value cell becomes the amount.
    for (int i = 0; i < cells.size(); ++i) {
        const QStringList w = TextNormalizer::words(cells.at(i));
        // A cell naming only one of Crédito and Débito is that column; a cell naming both, such as
        // "Crédito/Débito", is an indicator.
        const bool credit = hasWord(w, "CREDITO"), debit = hasWord(w, "DEBITO");
        if ((hasWord(w, "DATA") || hasWord(w, "DATE")) && p.date < 0)
            p.date = i;
        else if (hasWord(w, "SALDO"))
            p.balance = i;
        else if (credit != debit)
            (credit ? p.credit : p.debit) = i;
        else if ((credit && debit) || hasWord(w, "NATUREZA") ||
                 w == QStringList{QStringLiteral("TIPO")} ||
                 w == QStringList{QStringLiteral("D"), QStringLiteral("C")} ||
                 w == QStringList{QStringLiteral("C"), QStringLiteral("D")})
            indicator = i;
        else if ((hasWord(w, "VALOR") || hasWord(w, "AMOUNT")) && p.amount < 0)
            p.amount = i;
        else if (hasWord(w, "IDENTIFICADOR") || w == QStringList{QStringLiteral("ID")})
            p.identifier = i;
        else if (hasWord(w, "DOCUMENTO") || hasWord(w, "DOC"))
            p.document = i;
        else if (hasWord(w, "HISTORICO") || hasWord(w, "DESCRICAO") || hasWord(w, "DESCRIPTION") ||
                 hasWord(w, "TITLE") || hasWord(w, "LANCAMENTO") || hasWord(w, "DETALHES") ||
                 hasWord(w, "TIPO"))
            p.description << i;
    }
    // Two separate credit and debit columns take precedence. Otherwise a value column with an
    // indicator is used. Otherwise a lone credit or debit column becomes the single amount when
    // there is no value column, and an unused indicator column joins the description.
    if (p.credit >= 0 && p.debit >= 0) {
        p.amountColumns = CsvProfile::AmountColumns::CreditDebit;
    } else if (p.amount >= 0 && indicator >= 0) {
        p.amountColumns = CsvProfile::AmountColumns::Indicator;
        p.indicator = indicator;
    } else {
        if (p.amount < 0 && (p.credit >= 0 || p.debit >= 0))
            p.amount = std::max(p.credit, p.debit);
        p.credit = p.debit = -1;
        if (indicator >= 0)
            p.description << indicator;
    }
    // Sorting keeps the description parts in the file's column order even when an indicator column
    // was appended last.
    std::sort(p.description.begin(), p.description.end());
    return p;
}

CsvReader::Result CsvReader::read(const QString& text, const CsvProfile& saved, const QDate& today)
{
    Result result;
    Statement& s = result.statement;
    // A saved delimiter is reused as is; a null one means the file decides.
    const QChar delimiter = saved.delimiter.isNull() ? detectDelimiter(text) : saved.delimiter;
    result.records = records(text, delimiter);
    const std::vector<Record>& recs = result.records;

    int detected = -1;
    bool changed = false;  // the saved mapping's header row is not in the file
    // The header is sought only among the first 50 records.
    for (int i = 0; i < int(recs.size()) && i < 50; ++i)
        if (isHeader(recs[size_t(i)].cells)) {
            detected = i;
            break;
        }
    CsvProfile profile;
    int header = -1;
    bool usable = false;
    // A saved profile is taken as is when it names no header, or when a record within the first 50
    // matches its header text exactly. Otherwise the format changed, and, if no known-word row was
    // found, a record holding most of the saved column names becomes the header candidate.
    if (saved.hasRoles()) {
        if (saved.header.isEmpty()) {
            profile = saved;
            usable = true;
        } else {
            for (int i = 0; i < int(recs.size()) && i < 50 && header < 0; ++i)
                if (headerText(recs[size_t(i)].cells, delimiter) == saved.header)
                    header = i;
            if (header >= 0) {
                profile = saved;
                usable = true;
            } else {
                changed = true;
                for (int i = 0; i < int(recs.size()) && i < 50 && detected < 0; ++i)
                    if (changedHeader(saved.header, delimiter, recs[size_t(i)].cells))
                        detected = i;
                s.questions.push_back(
                    {Statement::Question::Kind::FormatChanged,
                     QStringLiteral("O formato do arquivo mudou desde a última importação."),
                     {},
                     {},
                     -1});
            }
        }
    }
    // Falling back on the detected header: roles come from its words, the saved encoding is kept,
    // and the mapping is usable only if those roles place both date and amount.
    if (!usable && detected >= 0) {
        profile = rolesFromHeader(recs[size_t(detected)].cells);
        profile.encoding = saved.encoding;
        header = detected;
        usable = profile.hasRoles();
    }
    // With the delimiter and header text stored in the returned profile, saving it lets the next
    // file with the same header match exactly.
    profile.delimiter = delimiter;
    if (header >= 0)
        profile.header = headerText(recs[size_t(header)].cells, delimiter);
    result.profile = profile;
    result.headerRecord = header;
    if (!usable) {
        // A changed header has said so already: the mapping strip asks for the columns.
        if (!changed)
            s.questions.push_back({Statement::Question::Kind::UnknownColumns,
                                   QStringLiteral("Não reconheci as colunas deste arquivo. Indique "
                                                  "a Data, a Descrição e o Valor."),
                                   {},
                                   {},
                                   -1});
        // Without a usable mapping the statement has no lines, but the records and profile still
        // go back for the mapping preview.
        return result;
    }

    // First pass: the cells of every row read, dates kept as their numbers until the order of
    // day and month is known.
    struct Pending {
        const Record* record = nullptr;
        QString reason;  // not empty: unreadable
        StatementDates::Parts date;
        Amounts::Reading amount;
        QString rawAmount;
        QString text;
        bool balanceRow = false;
    };
    // width is the header's cell count, or -1 with no header. needed is one past the highest
    // column any role uses: roles 0 and 2 with description {1, 4} give 5.
    const int width = header >= 0 ? int(recs[size_t(header)].cells.size()) : -1;
    int needed =
        std::max({profile.date, profile.amount, profile.credit, profile.debit, profile.indicator,
                  profile.identifier, profile.document, profile.balance}) +
        1;
    for (int d : profile.description)
        needed = std::max(needed, d + 1);
    std::vector<Pending> rows;
    for (int i = header + 1; i < int(recs.size()); ++i) {
        const Record& r = recs[size_t(i)];
        if (blank(r.cells))
            continue;
        Pending p;
        p.record = &r;
        QStringList cells = r.cells;
        // Trailing empty cells beyond the header's width are dropped, so with a 4-cell header the
        // row "a;b;c;d;" reads as 4 cells.
        while (width >= 0 && cells.size() > width && cells.back().trimmed().isEmpty())
            cells.removeLast();
        // Rows whose width still differs, or that are too short for every role, keep a reason and
        // are reported as unreadable in the second pass, in file order.
        if ((width >= 0 && cells.size() != width) || cells.size() < needed) {
            p.reason = QStringLiteral("número de campos diferente do cabeçalho");
            rows.push_back(p);
            continue;
        }
        QStringList parts;
        // Description cells are simplified and repeats dropped, so two cells both reading "PIX"
        // give one part.
        for (int d : profile.description) {
            const QString t = cell(cells, d).simplified();
            if (!t.isEmpty() && !parts.contains(t))
                parts << t;
        }
        p.text = parts.join(QStringLiteral(" - "));
        // A row with no identifier whose text reads as a balance line is tagged here; such a row
        // may lack an amount.
        p.balanceRow =
            cell(cells, profile.identifier).isEmpty() && TextNormalizer::isBalanceText(p.text);
        // The date stays as parts until the day/month order is chosen after this pass.
        p.date = StatementDates::split(cell(cells, profile.date));
        if (!p.date.ok) {
            p.reason = QStringLiteral("data ilegível: %1").arg(cell(cells, profile.date));
            rows.push_back(p);
            continue;
        }
        using Cols = CsvProfile::AmountColumns;
        // Computed as the credit's absolute value minus the debit's, so a debit written as -5000
        // or 5000 cents both subtract: an empty credit with a 5000 debit gives -5000. Both cells
        // empty, or either one unreadable, makes the amount invalid. Ambiguity on either side
        // makes the sum ambiguous, and the alternative sum uses each side's alternative reading.
        if (profile.amountColumns == Cols::CreditDebit) {
            const QString c = cell(cells, profile.credit), d = cell(cells, profile.debit);
            const Amounts::Reading rc = Amounts::parse(c), rd = Amounts::parse(d);
            p.rawAmount = c.isEmpty() ? d : d.isEmpty() ? c : c + QStringLiteral(" / ") + d;
            if ((c.isEmpty() && d.isEmpty()) || (!c.isEmpty() && !rc.ok()) ||
                (!d.isEmpty() && !rd.ok())) {
                p.amount.status = Amounts::Status::Invalid;
            } else {
                const auto abs = [](qint64 v) { return v < 0 ? -v : v; };
                p.amount.status = rc.status == Amounts::Status::Ambiguous ||
                                          rd.status == Amounts::Status::Ambiguous
                                      ? Amounts::Status::Ambiguous
                                      : Amounts::Status::Ok;
                p.amount.cents =
                    (c.isEmpty() ? 0 : abs(rc.cents)) - (d.isEmpty() ? 0 : abs(rd.cents));
                p.amount.alternativeCents =
                    (c.isEmpty() ? 0
                                 : abs(rc.status == Amounts::Status::Ambiguous ? rc.alternativeCents
                                                                               : rc.cents)) -
                    (d.isEmpty() ? 0
                                 : abs(rd.status == Amounts::Status::Ambiguous ? rd.alternativeCents
                                                                               : rd.cents));
            }
        } else {
            p.rawAmount = cell(cells, profile.amount);
            p.amount = Amounts::parse(p.rawAmount);
            // A recognized indicator replaces the value's sign; an unrecognized one keeps the
            // parsed sign.
            if (profile.amountColumns == Cols::Indicator && p.amount.ok()) {
                const int sign = indicatorSign(cell(cells, profile.indicator));
                if (sign != 0) {
                    const auto abs = [](qint64 v) { return v < 0 ? -v : v; };
                    p.amount.cents = sign * abs(p.amount.cents);
                    p.amount.alternativeCents = sign * abs(p.amount.alternativeCents);
                }
            }
        }
        if (!p.amount.ok()) {
            // A balance row with an empty amount is kept at zero cents instead of being reported
            // unreadable.
            if (p.balanceRow && p.rawAmount.isEmpty()) {
                p.amount.status = Amounts::Status::Ok;  // a balance row without an amount
                p.amount.cents = 0;
            } else {
                p.reason = p.rawAmount.isEmpty()
                               ? QStringLiteral("sem valor")
                               : QStringLiteral("valor ilegível: %1").arg(p.rawAmount);
            }
        }
        rows.push_back(p);
    }
    // Counts every non-blank row after the header, including the unreadable ones.
    s.openings = int(rows.size());

    // The order of day and month: told by a day above 12, else by the mapping (an order the user
    // answered, or one an earlier file of this mapping told), else by the order of the rows, or
    // asked. A day above 12 settles it for the mapping as well, so that a later file whose days
    // are all 12 or less is read alike.
    StatementDates::Order order = StatementDates::Order::DayMonth;
    bool dayMonth = true, monthDay = true, any = false;
    std::vector<QDate> asDayMonth, asMonthDay;
    // ISO dates and unreadable rows take no part. Every other row is tried both ways, and a
    // reading stays possible only while every row gives a valid date under it; 13/02 is valid only
    // as day/month.
    for (const Pending& p : rows) {
        if (!p.reason.isEmpty() || p.date.iso)
            continue;
        any = true;
        const QDate dm = StatementDates::fromParts(p.date, StatementDates::Order::DayMonth);
        const QDate md = StatementDates::fromParts(p.date, StatementDates::Order::MonthDay);
        dayMonth = dayMonth && dm.isValid();
        monthDay = monthDay && md.isValid();
        asDayMonth.push_back(dm);
        asMonthDay.push_back(md);
    }
    // When exactly one reading works it settles the order, and it is written to the returned
    // profile so that later files of this mapping read alike.
    if (any && dayMonth != monthDay) {
        order = monthDay ? StatementDates::Order::MonthDay : StatementDates::Order::DayMonth;
        result.profile.dateOrder =
            monthDay ? CsvProfile::DateOrder::MonthDay : CsvProfile::DateOrder::DayMonth;
    } else if (profile.dateOrder != CsvProfile::DateOrder::Automatic) {
        // An order stored in the profile applies when the dates allow both readings or neither.
        order = profile.dateOrder == CsvProfile::DateOrder::MonthDay
                    ? StatementDates::Order::MonthDay
                    : StatementDates::Order::DayMonth;
    } else if (any && monthDay && dayMonth) {
        // A statement covers days or weeks: rows in order under one reading only, or spread
        // over a far shorter time under one reading, tell the order.
        const bool dmSorted = monotonic(asDayMonth), mdSorted = monotonic(asMonthDay);
        // Take 01/02, 03/02 and 07/02. Both readings run upward, but as day/month they span 6 days
        // and as month/day about 180, so dmSpan * 3 < mdSpan picks day/month.
        const qint64 dmSpan = span(asDayMonth), mdSpan = span(asMonthDay);
        if (mdSorted && !dmSorted) {
            order = StatementDates::Order::MonthDay;
        } else if (dmSorted && !mdSorted) {
            order = StatementDates::Order::DayMonth;
        } else if (mdSpan * 3 < dmSpan) {
            order = StatementDates::Order::MonthDay;
        } else if (dmSpan * 3 < mdSpan) {
            order = StatementDates::Order::DayMonth;
        } else if (asDayMonth != asMonthDay) {
            QStringList samples;
            for (const Pending& p : rows)
                if (p.reason.isEmpty() && !p.date.iso && p.date.first != p.date.second &&
                    samples.size() < 2)
                    samples << p.record->raw(text);
            s.questions.push_back({Statement::Question::Kind::DateOrder,
                                   QStringLiteral("As datas deste arquivo são dia/mês ou mês/dia?"),
                                   {QStringLiteral("dia/mês"), QStringLiteral("mês/dia")},
                                   samples,
                                   -1});
        }
    }

    // Second pass: the lines, in the order of the file.
    int positives = 0, movements = 0;
    // The user's answer about positive amounts flips signs only for a single value column;
    // credit/debit and indicator layouts carry their own sign.
    const bool single = profile.amountColumns == CsvProfile::AmountColumns::Single;
    for (const Pending& p : rows) {
        // Rows with a reason, and rows whose date fails under the chosen order, become unreadable
        // entries with their line and simplified raw text.
        if (!p.reason.isEmpty()) {
            s.unreadable.push_back({p.record->line, p.record->raw(text).simplified(), p.reason});
            continue;
        }
        const QDate date = StatementDates::fromParts(p.date, order);
        if (!date.isValid()) {
            s.unreadable.push_back(
                {p.record->line, p.record->raw(text).simplified(),
                 QStringLiteral("data ilegível: %1").arg(cell(p.record->cells, profile.date))});
            continue;
        }
        Statement::Line l;
        l.number = p.record->line;
        l.date = date;
        l.cents = p.amount.cents;
        l.rawAmount = p.rawAmount;
        l.text = p.text;
        l.fitid = cell(p.record->cells, profile.identifier);
        l.document = cell(p.record->cells, profile.document);
        if (p.amount.status == Amounts::Status::Ambiguous) {
            l.ambiguousAmount = true;
            l.alternativeCents = p.amount.alternativeCents;
        }
        if (single && profile.positive == CsvProfile::Positive::Outflows) {
            l.cents = -l.cents;
            l.alternativeCents = -l.alternativeCents;
        }
        // Balance rows stay as lines, classed apart, and count neither as movements nor as future.
        if (p.balanceRow) {
            l.lineClass = Statement::LineClass::Balance;
            l.warnings << QStringLiteral("Linha de saldo do banco; não é um lançamento.");
        } else {
            ++movements;
            // The parsed sign is counted before any Outflows flip, which only matters while the
            // meaning of positive amounts is still unanswered.
            positives += p.amount.cents > 0 ? 1 : 0;
            if (today.isValid() && date > today) {
                l.future = true;
                l.warnings << kFuture;
            }
        }
        // The replacement character U+FFFD in the text points to a wrong decoding, so this warning
        // is placed first.
        if (l.text.contains(QChar(0xFFFD)))
            l.warnings.prepend(QStringLiteral(
                "Caracteres ilegíveis no texto do banco; confira a codificação do arquivo."));
        // The question's index is this line's position in s.lines, taken before the push below.
        // Its options are unsigned: the alternative reading first, then the one used.
        if (l.ambiguousAmount) {
            const auto abs = [](qint64 v) { return v < 0 ? -v : v; };
            const QString q = QStringLiteral("Valor ambíguo: %1 pode ser %2 ou %3. Escolha:")
                                  .arg(p.rawAmount, Amounts::currency(abs(l.alternativeCents)),
                                       Amounts::currency(abs(l.cents)));
            l.warnings << q;
            s.questions.push_back(
                {Statement::Question::Kind::AmbiguousAmount,
                 q,
                 {Amounts::currency(abs(l.alternativeCents)), Amounts::currency(abs(l.cents))},
                 {},
                 int(s.lines.size())});
        }
        // Each readable balance cell overwrites the previous one, so the statement keeps the last
        // one in file order, with that row's date.
        const QString balanceCell = cell(p.record->cells, profile.balance);
        const Amounts::Reading balance = Amounts::parse(balanceCell);
        if (!balanceCell.isEmpty() && balance.status == Amounts::Status::Ok) {
            s.hasBalance = true;
            s.balanceCents = balance.cents;
            s.balanceDate = date;
        }
        s.lines.push_back(l);
    }
    // Asked only with at least 3 movements of which 80% or more are positive: 4 of 5 positive
    // gives 20 >= 20 and asks, while 3 of 5 gives 15 < 20 and does not.
    if (single && profile.positive == CsvProfile::Positive::Unanswered && movements >= 3 &&
        positives * 5 >= movements * 4)
        s.questions.push_back({Statement::Question::Kind::PositiveMeaning,
                               QStringLiteral("Valores positivos são:"),
                               {QStringLiteral("Entradas"), QStringLiteral("Saídas")},
                               {},
                               -1});
    // Start and end span every line, balance and future lines included.
    for (const Statement::Line& l : s.lines) {
        if (!s.start.isValid() || l.date < s.start)
            s.start = l.date;
        if (!s.end.isValid() || l.date > s.end)
            s.end = l.date;
    }
    return result;
}

QString CsvReader::headerText(const QStringList& cells, QChar delimiter)
{
    // Matches read's exact comparison against the saved header, so spaces around cells do not
    // break a match.
    QStringList trimmed;
    for (const QString& c : cells)
        trimmed << c.trimmed();
    return trimmed.join(delimiter);
}

bool CsvReader::changedHeader(const QString& saved, QChar delimiter, const QStringList& cells)
{
    // Compares cell names after TextNormalizer::plain and simplifying, ignoring empty cells. Rows
    // of fewer than two cells, and saved headers of fewer than two names, never match. With 4
    // saved names, 3 found in the row give 6 > 4 and match, while 2 give 4, which is not more, and
    // do not.
    if (cells.size() < 2)
        return false;
    const auto names = [](const QStringList& list) {
        QStringList out;
        for (const QString& c : list) {
            const QString n = TextNormalizer::plain(c).simplified();
            if (!n.isEmpty())
                out << n;
        }
        return out;
    };
    const QStringList before = names(saved.split(delimiter));
    const QStringList now = names(cells);
    if (before.size() < 2)
        return false;
    qsizetype kept = 0;
    for (const QString& n : before)
        kept += now.contains(n) ? 1 : 0;
    return kept * 2 > before.size();
}
