/*
 * Builds one review row per statement line from the import's duplicate results and matcher
 * proposals, then serves those rows to Qt views and changes them through the keyboard verbs. Each
 * row keeps its proposal, an options list with that proposal first, the current candidate, and
 * ticked, accepted, ignored and withdrawn flags. A row's group is never stored; it is recomputed
 * from these on every call. The entry, counterparty and account lookups are filled once in the
 * constructor and only feed display texts. Verbs that move an entry between rows keep at most one
 * non-ignored row settling it, and every change ends in a dataChanged for the whole row.
 */
#include "accounts/import/ReviewModel.h"

#include "accounts/import/Amounts.h"
#include "base/BusinessDays.h"

#include <algorithm>

namespace {

using Kind = Matcher::Kind;

// These are the kinds that tie the line to an existing entry. Fee, Transfer and New are not among
// them, so such rows fall in the "Novos" group and never count as holding an entry.
bool settles(Kind k)
{
    return k == Kind::Settle || k == Kind::SettleWithInterest || k == Kind::Partial ||
           k == Kind::LinkManual || k == Kind::LinkFee || k == Kind::LinkTransfer;
}

QString dayMonth(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM"));
}

// "sáb 05/12" for a due date that is no business day, "03/12" otherwise.
QString dueText(const QDate& d)
{
    // Indexed by QDate::dayOfWeek() minus one, since Qt numbers Monday 1 through Sunday 7; a
    // Saturday 05/12 gives index 5, "sáb".
    static const char* const names[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};
    if (!d.isValid())
        return QString();
    return BusinessDays::isBusinessDay(d)
               ? dayMonth(d)
               : QString::fromUtf8(names[d.dayOfWeek() - 1]) + QLatin1Char(' ') + dayMonth(d);
}

QString signedAmount(qint64 cents)
{
    // Only positive amounts get an explicit '+'; zero and negative amounts go out as
    // Amounts::plain writes them.
    return cents > 0 ? QLatin1Char('+') + Amounts::plain(cents) : Amounts::plain(cents);
}

}  // namespace

ReviewModel::ReviewModel(const Statement& statement, const QStringList& keys,
                         const std::vector<DuplicateCheck::Result>& duplicates,
                         const Matcher::Input& input,
                         const std::vector<Matcher::Proposal>& proposals, QObject* parent)
    : QAbstractTableModel(parent)
{
    // The three lookups are keyed by codigo; a repeated codigo keeps the last one, as
    // QHash::insert replaces.
    for (const Matcher::Entry& e : input.entries)
        entries_.insert(e.codigo, e);
    for (const Matcher::Counterparty& c : input.counterparties)
        counterparties_.insert(c.codigo, c.nome);
    for (const Matcher::Account& a : input.accounts)
        accounts_.insert(a.codigo, a.nome);
    // Proposals follow the order of input.lines, so pairing them by index and keying by line key
    // lets each statement row find its own even though only some lines have one. Items beyond the
    // shorter list are dropped by the size check.
    QHash<QString, const Matcher::Proposal*> byKey;
    for (size_t i = 0; i < proposals.size() && i < input.lines.size(); ++i)
        byKey.insert(input.lines[i].key, &proposals[i]);

    rows_.reserve(statement.lines.size());
    for (size_t i = 0; i < statement.lines.size(); ++i) {
        Row r;
        r.line = statement.lines[i];
        r.key = i < size_t(keys.size()) ? keys.at(qsizetype(i)) : QString();
        if (i < duplicates.size())
            r.duplicate = duplicates[i];
        // A line with no proposal gets a bare New candidate whose tipo is 'P' for a negative
        // amount and 'R' for zero or positive.
        if (const Matcher::Proposal* p = byKey.value(r.key, nullptr)) {
            r.proposal = *p;
        } else {
            r.proposal.chosen.kind = Kind::New;
            r.proposal.chosen.tipo = r.line.cents < 0 ? QLatin1Char('P') : QLatin1Char('R');
        }
        // current starts as the matcher's choice, and options[0] is that same choice, which
        // alternativesOf and newEntryOf scan first.
        r.current = r.proposal.chosen;
        r.options.push_back(r.proposal.chosen);
        for (const Matcher::Candidate& c : r.proposal.alternatives)
            r.options.push_back(c);
        // The matcher's tick survives only for a movement the duplicate check calls new that is
        // neither future nor of ambiguous amount; any of these leaves the row unticked for the
        // user.
        r.ticked = r.proposal.ticked && !r.line.future && !r.line.ambiguousAmount &&
                   r.duplicate.verdict == DuplicateCheck::Verdict::New &&
                   r.line.lineClass == Statement::LineClass::Movement;
        rows_.push_back(r);
    }
}

int ReviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int ReviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The order of tests matters: a new entry without counterparty needs attention even after the user
// accepted it, while for every other case acceptance clears the flag. Example: an unticked Baixa
// settlement stays flagged until acceptAndNext, toggle or chooseAlternative sets accepted.
bool ReviewModel::attention(const Row& r) const
{
    if (r.current.kind == Kind::New && r.current.counterparty == 0)
        return true;  // the counterparty is still to be chosen
    if (r.accepted)
        return false;
    return r.withdrawn || r.current.kind == Kind::Partial ||
           (r.current.confidence != Matcher::Confidence::Alta && !r.ticked) ||
           r.duplicate.verdict == DuplicateCheck::Verdict::PossibleDuplicate || r.line.future ||
           r.line.ambiguousAmount;
}

// Tests run from the strongest classification down: ignored rows, balance rows and
// already-imported lines with situation 'I' become Ignored first. Other already-imported lines
// become AlreadyImported, then attention is checked, and the rest split on whether the current
// kind settles.
ReviewModel::Group ReviewModel::group(int row) const
{
    const Row& r = rows_[size_t(row)];
    if (r.ignored || r.line.lineClass == Statement::LineClass::Balance ||
        (r.duplicate.verdict == DuplicateCheck::Verdict::AlreadyImported &&
         r.duplicate.situation == QLatin1Char('I')))
        return Group::Ignored;
    if (r.duplicate.verdict == DuplicateCheck::Verdict::AlreadyImported)
        return Group::AlreadyImported;
    if (attention(r))
        return Group::NeedsAttention;
    return settles(r.current.kind) ? Group::Settlements : Group::New;
}

// Recomputes group for every row, so each call is a full pass over the rows.
int ReviewModel::count(Group g) const
{
    int n = 0;
    for (int r = 0; r < int(rows_.size()); ++r)
        n += group(r) == g ? 1 : 0;
    return n;
}

// Scans circularly from just after `after`, wrapping to the top and visiting `after` itself last.
// With 5 rows and after 3, the order is 4, 0, 1, 2, 3. A negative `after` starts at row 0. With no
// rows the loop never runs and -1 comes back, so the modulo never sees zero.
int ReviewModel::nextNeedingAttention(int after) const
{
    const int n = int(rows_.size());
    for (int step = 1; step <= n; ++step) {
        const int r = ((after < 0 ? -1 : after) + step) % n;
        if (group(r) == Group::NeedsAttention)
            return r;
    }
    return -1;
}

QString ReviewModel::groupName(Group g)
{
    switch (g) {
        case Group::NeedsAttention:
            return QStringLiteral("Precisa de atenção");
        case Group::Settlements:
            return QStringLiteral("Quitações");
        case Group::New:
            return QStringLiteral("Novos");
        case Group::AlreadyImported:
            return QStringLiteral("Já importadas");
        case Group::Ignored:
            return QStringLiteral("Ignoradas");
    }
    return QString();
}

// Codes missing from the lookups yield default values through QHash::value (an empty name, an
// invalid date), so the text still builds. A negative line amount picks the paying wording and
// fields.
QString ReviewModel::candidateText(const Matcher::Candidate& c, const Statement::Line& line) const
{
    const Matcher::Entry e = entries_.value(c.entry);
    const QString name = counterparties_.value(e.fornecedor);
    const bool pay = line.cents < 0;
    switch (c.kind) {
        case Kind::Settle:
        case Kind::SettleWithInterest:
            // Shows the entry's amount on the line's side, pagoCents for a payment and
            // recebidoCents otherwise, less integralizadoCents.
            return QStringLiteral("Quitar: %1 · venc. %2 · %3")
                .arg(name, dueText(e.data),
                     Amounts::plain((pay ? e.pagoCents : e.recebidoCents) - e.integralizadoCents));
        case Kind::Partial:
            return QStringLiteral("Pagar parte: %1 · venc. %2 · faltam %3")
                .arg(name, dueText(e.data), Amounts::currency(c.missingCents));
        case Kind::LinkManual:
            return QStringLiteral("Já lançado à mão — só vincular: %1 · %2")
                .arg(name, dayMonth(e.data));
        case Kind::Fee:
            return pay ? QStringLiteral("Tarifa: TARIFAS PAGAS")
                       : QStringLiteral("Tarifa: TARIFAS RECEBIDAS");
        case Kind::LinkFee:
            return QStringLiteral("Tarifa já lançada: %1").arg(dayMonth(e.data));
        case Kind::Transfer:
            return (pay ? QStringLiteral("Transferência para %1")
                        : QStringLiteral("Transferência de %1"))
                .arg(accounts_.value(c.otherAccount));
        case Kind::LinkTransfer:
            return QStringLiteral("Transferência já lançada: %1").arg(dayMonth(e.data));
        case Kind::New:
            return QStringLiteral("Novo: %1 · %2 · efetivado")
                .arg(pay ? QStringLiteral("a pagar") : QStringLiteral("a receber"),
                     c.counterparty ? counterparties_.value(c.counterparty)
                                    : QStringLiteral("— escolher —"));
    }
    return QString();
}

// Balance, already-imported and ignored rows are tested before the candidate, because their
// current candidate is not what the screen shows for them.
QString ReviewModel::proposalText(const Row& r) const
{
    if (r.line.lineClass == Statement::LineClass::Balance)
        return QStringLiteral("Linha de saldo do banco; não é um lançamento.");
    if (r.duplicate.verdict == DuplicateCheck::Verdict::AlreadyImported)
        return r.duplicate.message;
    if (r.ignored)
        return QStringLiteral("Ignorada");
    return candidateText(r.current, r.line);
}

// Empty for rows that will not be written. A possible duplicate shows its message in place of the
// confidence, and a new entry only says whether its counterparty is known.
QString ReviewModel::confidenceText(const Row& r) const
{
    if (r.line.lineClass == Statement::LineClass::Balance ||
        r.duplicate.verdict == DuplicateCheck::Verdict::AlreadyImported || r.ignored)
        return QString();
    if (r.duplicate.verdict == DuplicateCheck::Verdict::PossibleDuplicate)
        return r.duplicate.message;
    if (r.current.kind == Kind::New)
        return r.current.counterparty ? QStringLiteral("regra aprendida")
                                      : QStringLiteral("precisa escolher");
    QString dots;
    switch (r.current.confidence) {
        case Matcher::Confidence::Alta:
            dots = QStringLiteral("●●● Alta");
            break;
        case Matcher::Confidence::Media:
            dots = QStringLiteral("●●○ Média");
            break;
        case Matcher::Confidence::Baixa:
            dots = QStringLiteral("●○○ Baixa");
            break;
    }
    // Only SettleWithInterest appends interestCents after the dots.
    if (r.current.kind == Kind::SettleWithInterest)
        dots += QStringLiteral("  +%1 juros/multa").arg(Amounts::plain(r.current.interestCents));
    return dots;
}

// Walks options in order, skipping those equal to current by kind, entry and otherAccount
// (counterparty is not compared), and keeps at most three. The numbering 1 to 3 therefore shifts
// whenever current changes, and AlternativesRole and chooseAlternative rely on this same list.
std::vector<const Matcher::Candidate*> ReviewModel::alternativesOf(const Row& r) const
{
    std::vector<const Matcher::Candidate*> out;
    for (const Matcher::Candidate& c : r.options) {
        if (out.size() >= 3)
            break;
        const bool same = c.kind == r.current.kind && c.entry == r.current.entry &&
                          c.otherAccount == r.current.otherAccount;
        if (!same)
            out.push_back(&c);
    }
    return out;
}

QVariant ReviewModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end give an empty QVariant instead of indexing rows_.
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return QVariant();
    const Row& r = rows_[size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case Date:
                    return dayMonth(r.line.date);
                case Text:
                    return r.line.text;
                case Amount:
                    return signedAmount(r.line.cents);
                case Proposal:
                    return proposalText(r);
                case Confidence:
                    return confidenceText(r);
                default:
                    return QVariant();
            }
        case Qt::CheckStateRole:
            if (index.column() == Tick)
                return r.ticked ? Qt::Checked : Qt::Unchecked;
            return QVariant();
        case Qt::TextAlignmentRole:
            if (index.column() == Amount)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant();
        case GroupRole:
            return int(group(index.row()));
        case KeyRole:
            return r.key;
        case ReasonsRole: {
            // Matcher reasons come first, then the line's warnings (where withdrawEntry and
            // markBeforeOpening leave theirs), then a possible-duplicate message; with none of
            // these the result is an empty string.
            QStringList why = r.current.reasons;
            why << r.line.warnings;
            if (r.duplicate.verdict == DuplicateCheck::Verdict::PossibleDuplicate)
                why << r.duplicate.message;
            return why.isEmpty() ? QString()
                                 : QStringLiteral("Por que: ") + why.join(QStringLiteral(" · "));
        }
        case AlternativesRole: {
            QStringList out;
            int n = 0;
            for (const Matcher::Candidate* c : alternativesOf(r))
                out << QStringLiteral("[%1] %2").arg(++n).arg(candidateText(*c, r.line));
            return out;
        }
        default:
            return QVariant();
    }
}

QVariant ReviewModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    switch (section) {
        case Tick:
            return QStringLiteral("✓");
        case Date:
            return QStringLiteral("Data");
        case Text:
            return QStringLiteral("Descrição no banco");
        case Amount:
            return QStringLiteral("Valor");
        case Proposal:
            return QStringLiteral("Proposta");
        case Confidence:
            return QStringLiteral("Confiança");
        default:
            return QVariant();
    }
}

Qt::ItemFlags ReviewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Group g = group(index.row());
    // Only the Tick column is checkable, and not in the AlreadyImported or Ignored groups, which
    // toggle refuses anyway.
    if (index.column() == Tick && g != Group::AlreadyImported && g != Group::Ignored)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ReviewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != Tick || role != Qt::CheckStateRole)
        return false;
    // An unchanged state returns false so no dataChanged fires; otherwise toggle decides and may
    // still refuse.
    const bool want = value.toInt() == Qt::Checked;
    if (rows_[size_t(index.row())].ticked == want)
        return false;
    return toggle(index.row());
}

void ReviewModel::changed(int r)
{
    // The whole row is signalled because a tick or a new candidate can also change the group,
    // proposal and confidence columns.
    emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
}

// Entry 0 means no entry and is never held. Only rows that are not ignored and whose current kind
// settles count, so ignoring a row or making it a new entry frees its entry.
bool ReviewModel::entryHeldElsewhere(int entry, int row) const
{
    if (entry == 0)
        return false;
    for (int r = 0; r < int(rows_.size()); ++r)
        if (r != row && rows_[size_t(r)].current.entry == entry && !rows_[size_t(r)].ignored &&
            settles(rows_[size_t(r)].current.kind))
            return true;
    return false;
}

// The row that held the entry goes back to its next possibility no other row holds, or to a
// new entry, and waits for the user.
void ReviewModel::release(int entry, int except)
{
    for (int r = 0; r < int(rows_.size()); ++r) {
        Row& row = rows_[size_t(r)];
        if (r == except || row.current.entry != entry || !settles(row.current.kind))
            continue;
        Matcher::Candidate next;
        next.kind = Kind::New;
        next.tipo = row.line.cents < 0 ? QLatin1Char('P') : QLatin1Char('R');
        // Takes the first option whose entry differs and that no other row holds; options with
        // entry 0, such as New, Fee or Transfer, always qualify. With none found, the row falls
        // back to the bare New set above, without counterparty.
        for (const Matcher::Candidate& c : row.options)
            if (c.entry != entry && !entryHeldElsewhere(c.entry, r)) {
                next = c;
                break;
            }
        row.current = next;
        // Clearing accepted and ticked hands the choice back to the user; the row is not written
        // until ticked again.
        row.accepted = false;
        row.ticked = false;
        changed(r);
    }
}

int ReviewModel::acceptAndNext(int row)
{
    // An out-of-range row only navigates; a negative one starts the scan at row 0.
    if (row < 0 || row >= int(rows_.size()))
        return nextNeedingAttention(row);
    Row& r = rows_[size_t(row)];
    const Group g = group(row);
    // Already-imported, ignored and counterparty-less new rows are never accepted, but the cursor
    // still moves on.
    const bool acceptable = g != Group::AlreadyImported && g != Group::Ignored &&
                            !(r.current.kind == Kind::New && r.current.counterparty == 0);
    // Skips the update when the row is already accepted and ticked, avoiding a needless
    // dataChanged.
    if (acceptable && (!r.accepted || !r.ticked)) {
        r.accepted = true;
        r.ticked = true;
        changed(row);
    }
    return nextNeedingAttention(row);
}

bool ReviewModel::toggle(int row)
{
    Row& r = rows_[size_t(row)];
    const Group g = group(row);
    if (g == Group::AlreadyImported || g == Group::Ignored)
        return false;
    // Ticking a counterparty-less new entry is refused. Unticking is always allowed and leaves
    // accepted as it was.
    if (!r.ticked && r.current.kind == Kind::New && r.current.counterparty == 0)
        return false;  // a new entry needs its counterparty first
    r.ticked = !r.ticked;
    if (r.ticked)
        r.accepted = true;
    changed(row);
    return true;
}

bool ReviewModel::chooseAlternative(int row, int number)
{
    Row& r = rows_[size_t(row)];
    const std::vector<const Matcher::Candidate*> alternatives = alternativesOf(r);
    if (number < 1 || number > int(alternatives.size()) || r.ignored ||
        r.duplicate.verdict == DuplicateCheck::Verdict::AlreadyImported)
        return false;
    const Matcher::Candidate chosen = *alternatives[size_t(number - 1)];
    // Holding is checked before current changes, and release runs after. Release therefore sees
    // this row's new choice, so an entry this row just gave up counts as free for the released
    // row.
    const bool held = settles(chosen.kind) && entryHeldElsewhere(chosen.entry, row);
    r.current = chosen;
    if (held)
        release(chosen.entry, row);
    r.accepted = true;
    // The row is ticked unless the choice is a new entry still lacking its counterparty, which
    // then stays in attention.
    r.ticked = !(chosen.kind == Kind::New && chosen.counterparty == 0);
    changed(row);
    return true;
}

// The loop has no break, so the last New option wins; with none, the result is a bare New whose
// tipo follows the amount's sign.
Matcher::Candidate ReviewModel::newEntryOf(const Row& r)
{
    Matcher::Candidate fresh;
    fresh.kind = Kind::New;
    fresh.tipo = r.line.cents < 0 ? QLatin1Char('P') : QLatin1Char('R');
    for (const Matcher::Candidate& c : r.options)
        if (c.kind == Kind::New)
            fresh = c;
    return fresh;
}

bool ReviewModel::makeNew(int row)
{
    Row& r = rows_[size_t(row)];
    if (r.ignored || r.duplicate.verdict == DuplicateCheck::Verdict::AlreadyImported ||
        r.line.lineClass == Statement::LineClass::Balance)
        return false;
    // newEntryOf brings back a learned counterparty when the matcher had one, and only then is the
    // row ticked.
    const Matcher::Candidate fresh = newEntryOf(r);
    r.current = fresh;
    r.accepted = true;
    r.ticked = fresh.counterparty != 0;
    changed(row);
    return true;
}

bool ReviewModel::ignore(int row)
{
    Row& r = rows_[size_t(row)];
    if (r.duplicate.verdict == DuplicateCheck::Verdict::AlreadyImported ||
        r.line.lineClass == Statement::LineClass::Balance)
        return false;
    // This toggles, so a second call un-ignores. accepted follows ignored, so an un-ignored row
    // ends up unaccepted and unticked whatever it was before.
    r.ignored = !r.ignored;
    r.ticked = false;
    r.accepted = r.ignored;
    changed(row);
    return true;
}

bool ReviewModel::setCounterparty(int row, int counterparty)
{
    Row& r = rows_[size_t(row)];
    // Only a row whose current candidate is a new entry takes a counterparty; 0 is refused because
    // 0 means none.
    if (r.current.kind != Kind::New || counterparty == 0 || r.ignored)
        return false;
    r.current.counterparty = counterparty;
    r.accepted = true;
    r.ticked = true;
    changed(row);
    return true;
}

void ReviewModel::withdrawEntry(int entry, const QString& message)
{
    if (entry == 0)
        return;
    for (int r = 0; r < int(rows_.size()); ++r) {
        Row& row = rows_[size_t(r)];
        // An option is removed only when it settles this entry; Fee, Transfer and New options with
        // the same entry field stay.
        const auto gone = [entry](const Matcher::Candidate& c) {
            return c.entry == entry && settles(c.kind);
        };
        const bool wasCurrent = gone(row.current);
        row.options.erase(std::remove_if(row.options.begin(), row.options.end(), gone),
                          row.options.end());
        if (!wasCurrent)
            continue;
        // fresh is taken after the erase, from the remaining options. A New option is added if
        // none is left, so the alternatives and newEntryOf still have one.
        const Matcher::Candidate fresh = newEntryOf(row);
        if (std::none_of(row.options.begin(), row.options.end(),
                         [](const Matcher::Candidate& c) { return c.kind == Kind::New; }))
            row.options.push_back(fresh);
        row.current = fresh;
        row.accepted = false;
        row.ticked = false;
        // withdrawn makes attention flag the row until the user accepts it. The message joins the
        // warnings only once, and ReasonsRole shows it.
        row.withdrawn = true;
        if (!row.line.warnings.contains(message))
            row.line.warnings << message;
        changed(r);
    }
}

// Signed sum of ticked, non-ignored amounts; ticked rows of +10000 and -3000 cents give 7000.
qint64 ReviewModel::tickedCents() const
{
    qint64 sum = 0;
    for (int r = 0; r < int(rows_.size()); ++r)
        if (rows_[size_t(r)].ticked && !rows_[size_t(r)].ignored)
            sum += rows_[size_t(r)].line.cents;
    return sum;
}

// Rows in the AlreadyImported or Ignored groups are skipped; other unticked rows count as left
// out. Each ticked row adds its absolute amount to settlements when its kind settles and to new
// entries otherwise, Fee and Transfer included. Example: ticked settlements of -5000 and +3000
// give 2 quitações totalling 8000 cents.
QString ReviewModel::summary() const
{
    int settlements = 0, fresh = 0, leftOut = 0;
    qint64 settled = 0, created = 0;
    for (int r = 0; r < int(rows_.size()); ++r) {
        const Row& row = rows_[size_t(r)];
        const Group g = group(r);
        if (g == Group::AlreadyImported || g == Group::Ignored)
            continue;
        if (!row.ticked) {
            ++leftOut;
            continue;
        }
        const qint64 amount = row.line.cents < 0 ? -row.line.cents : row.line.cents;
        if (settles(row.current.kind)) {
            ++settlements;
            settled += amount;
        } else {
            ++fresh;
            created += amount;
        }
    }
    // Each arg fills the lowest-numbered placeholder left, so the calls fill %1, then %2 and %3,
    // then %4, then %5 and %6 in turn.
    QString s =
        QStringLiteral("%1 %2 %3 · %4 %5 %6")
            .arg(settlements)
            .arg(settlements == 1 ? QStringLiteral("quitação") : QStringLiteral("quitações"),
                 Amounts::currency(settled))
            .arg(fresh)
            .arg(fresh == 1 ? QStringLiteral("novo") : QStringLiteral("novos"),
                 Amounts::currency(created));
    if (leftOut)
        s += leftOut == 1 ? QStringLiteral(" · 1 linha não marcada fica de fora")
                          : QStringLiteral(" · %1 linhas não marcadas ficam de fora").arg(leftOut);
    return s;
}
