/*
 * Proposes, for each statement line, what it is in the books: settling an open entry, linking one
 * already settled, a bank fee, a transfer between the user's accounts, or a new entry. Context
 * indexes the input once (counterparties by name word, learned rules by text, open entries per
 * direction in date-and-amount buckets, settled entries by amount), then reads each line's text in
 * facts and scores entries in candidates through scoreEntry and feeAndTransfer. match keeps, per
 * line, the candidates that can be proposed plus the three best of the rest, then gives entries to
 * lines greedily from the best pair down, so no entry goes to two lines. Reasons, confidence and
 * alternatives are written last.
 */
#include "accounts/import/Matcher.h"

#include "accounts/import/Amounts.h"
#include "accounts/import/TextNormalizer.h"
#include "base/BusinessDays.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

using Kind = Matcher::Kind;
using Candidate = Matcher::Candidate;

// The score confidenceOf needs for Média; entry candidates below it are kept only as up to three
// alternatives per line.
constexpr int kMinimumProposal = 55;  // Média and above become proposals

// The kinds that tie a line to an existing entry, of which match lets each entry go to one line
// only; Fee, Transfer and New are not among them.
bool consumesEntry(Kind k)
{
    return k == Kind::Settle || k == Kind::SettleWithInterest || k == Kind::Partial ||
           k == Kind::LinkManual || k == Kind::LinkFee || k == Kind::LinkTransfer;
}

QString weekday(const QDate& d)
{
    static const char* const names[] = {"segunda", "terça",  "quarta", "quinta",
                                        "sexta",   "sábado", "domingo"};
    // QDate::dayOfWeek is 1 for Monday to 7 for Sunday, hence the index minus one.
    return QString::fromUtf8(names[d.dayOfWeek() - 1]);
}

QString dayMonth(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM"));
}

QString days(qint64 n)
{
    return n == 1 ? QStringLiteral("1 dia") : QStringLiteral("%1 dias").arg(n);
}

QString percent(double value)
{
    // One decimal with a comma: 2.5 becomes "2,5%".
    QString s = QString::number(value, 'f', 1);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s + QLatin1Char('%');
}

struct CounterpartyInfo {
    const Matcher::Counterparty* cp = nullptr;
    QStringList nameWords;
    QString digits;
    // Interest per day as a fraction: 1% a month over 30 days unless the counterparty has its own
    // rate.
    double daily = 0.01 / 30;
};

// What a line's text says of one counterparty.
struct TextSignal {
    bool rule = false;
    int ruleUses = 0;
    bool document = false;
    QStringList nameWords;  // the name words found in the text
    double nameShare = 0;
    // The test for partial payments: a learned rule, the document in the text, or at least a
    // quarter of the name's words.
    bool any() const { return rule || document || nameShare >= 0.25; }
};

// Reasons are written for the few candidates a proposal shows, not for every one scored.
struct Reasons {
    bool on;
    QStringList* list;
    // make is a callable so the text is built only when on; scoring many entries for one line
    // builds no strings.
    template <typename Make>
    void add(Make make)
    {
        if (on)
            *list << make();
    }
};

// What is read once from a line's text.
struct LineFacts {
    QSet<QString> words;
    std::vector<int> wordIds;  // the words as numbers of the context's dictionary, sorted
    QString normalized;
    QHash<int, TextSignal> textSignals;
};

struct PreparedEntry {
    const Matcher::Entry* e = nullptr;
    QDate due;            // moved to the next business day
    qint64 dueDay = 0;    // the due date as written, as a day number
    qint64 movedDay = 0;  // `due` as a day number
};

struct Amounted {
    qint64 cents;
    int entry;  // index into the prepared entries
    // Ordering by cents then entry lets a lower_bound with entry -1 find the first element of a
    // given amount.
    bool operator<(const Amounted& o) const
    {
        return cents < o.cents || (cents == o.cents && entry < o.entry);
    }
};

// Open entries of one direction by due date and amount: buckets of 16 days of due date, each
// sorted by remaining amount, so that a line looks only at the weeks of its window and, in each,
// only at the amounts of its band.
class DatedAmounts {
public:
    // The bucket is the Julian day divided by 16: day 2460000 goes to bucket 153750.
    void add(qint64 day, Amounted a) { buckets_[day / kDays].push_back(a); }
    void sort()
    {
        for (auto it = buckets_.begin(); it != buckets_.end(); ++it)
            std::sort(it->begin(), it->end());
    }
    // Visits the entries due from `fromDay` to `toDay` (and a few days around) whose amount is
    // from lowFrom(first day of their bucket) to `high`.
    template <typename Low, typename Visit>
    void each(qint64 fromDay, qint64 toDay, Low lowFrom, qint64 high, Visit visit) const
    {
        // Whole buckets are visited, so entries up to 15 days outside [fromDay, toDay] reach visit
        // and callers must check the exact window.
        for (qint64 b = fromDay / kDays; b <= toDay / kDays; ++b) {
            const auto found = buckets_.find(b);
            if (found == buckets_.end())
                continue;
            // The lowest amount allowed is taken at the bucket's first day, the earliest due date
            // in it and so the one with most interest possible.
            const qint64 low = lowFrom(b * kDays);
            for (auto it = std::lower_bound(found->begin(), found->end(), Amounted{low, -1});
                 it != found->end() && it->cents <= high; ++it)
                visit(*it);
        }
    }

private:
    static constexpr qint64 kDays = 16;
    QHash<qint64, std::vector<Amounted>> buckets_;
};

// The open entries of each counterparty by due date, for the partial payments the text points to.
struct Dated {
    qint64 day;
    int entry;
    bool operator<(const Dated& o) const
    {
        // Ordering by day lets candidates start at the window's first day with a lower_bound.
        return day < o.day || (day == o.day && entry < o.entry);
    }
};

class Context {
public:
    explicit Context(const Matcher::Input& in) : in_(in)
    {
        for (const Matcher::Counterparty& c : in.counterparties) {
            CounterpartyInfo info;
            info.cp = &c;
            info.nameWords = TextNormalizer::nameWords(c.nome);
            info.digits = TextNormalizer::digits(c.cnpjCpf);
            if (c.hasTaxaJuros && c.taxaJuros > 0)
                info.daily = c.taxaJuros / 100.0 / 30.0;
            // The highest daily rate of any counterparty bounds lowFrom for every entry.
            maxDaily_ = std::max(maxDaily_, info.daily);
            for (const QString& w : info.nameWords)
                byWord_[w].push_back(c.codigo);
            counterparties_.insert(c.codigo, info);
        }
        for (const Matcher::Rule& r : in.rules)
            rules_[r.textoNormal].push_back(&r);
        entries_.reserve(in.entries.size());
        // Next business day per due date, worked out once per distinct date.
        QHash<QDate, QDate> moved;
        for (const Matcher::Entry& e : in.entries) {
            PreparedEntry p;
            p.e = &e;
            auto it = moved.find(e.data);
            if (it == moved.end())
                it = moved.insert(e.data, BusinessDays::nextBusinessDay(e.data));
            p.due = *it;
            p.dueDay = e.data.toJulianDay();
            p.movedDay = p.due.toJulianDay();
            const int index = int(entries_.size());
            entries_.push_back(p);
            byCodigo_.insert(e.codigo, index);
            // An entry may have both a paid and a received amount; each direction is indexed on
            // its own.
            for (const bool pay : {true, false}) {
                const bool has = pay ? e.hasPago : e.hasRecebido;
                const qint64 amount = pay ? e.pagoCents : e.recebidoCents;
                if (!has || amount <= 0)
                    continue;
                // Open entries are indexed by what is still missing: paid 100000 with 40000
                // integralized is looked for as 60000. Settled ones count at full amount, and only
                // when unlinked and on this account or kCashBox.
                if (!e.efetivado) {
                    const qint64 remaining = amount - e.integralizadoCents;
                    if (remaining > 0) {
                        (pay ? openPay_ : openReceive_).add(p.dueDay, {remaining, index});
                        (pay ? payByCounterparty_ : receiveByCounterparty_)[e.fornecedor].push_back(
                            {p.dueDay, index});
                    }
                } else if (!e.linked && (e.banco == in.account || e.banco == Matcher::kCashBox)) {
                    (pay ? settledPay_ : settledReceive_).push_back({amount, index});
                }
            }
        }
        // Sized after every entry is added so these vectors share entries_'s indexes.
        historyWords_.resize(entries_.size(), nullptr);
        seenAt_.resize(entries_.size(), -1);
        counterpartyOf_.resize(entries_.size(), nullptr);
        // Pointers into counterparties_ stay valid because nothing is inserted into it after the
        // constructor.
        for (size_t i = 0; i < entries_.size(); ++i) {
            const auto found = counterparties_.find(entries_[i].e->fornecedor);
            if (found != counterparties_.end())
                counterpartyOf_[i] = &*found;
        }
        openPay_.sort();
        openReceive_.sort();
        // Sorted by due day so partial payments can start at the window's first day.
        for (auto* byCounterparty : {&payByCounterparty_, &receiveByCounterparty_})
            for (auto it = byCounterparty->begin(); it != byCounterparty->end(); ++it)
                std::sort(it->begin(), it->end());
        std::sort(settledPay_.begin(), settledPay_.end());
        std::sort(settledReceive_.begin(), settledReceive_.end());
        for (const Matcher::Account& a : in.accounts)
            accounts_.insert(a.codigo, &a);
    }

    LineFacts facts(const Matcher::Line& line) const;
    std::vector<Candidate> candidates(const Matcher::Line& line, const LineFacts& facts) const;
    // Writes the reasons of a candidate that an entry scored for the line.
    void describe(const Matcher::Line& line, const LineFacts& facts, Candidate& c) const;
    const PreparedEntry& entry(int index) const { return entries_[size_t(index)]; }
    int learnedCounterparty(const QString& normalized) const;
    // The due date of an entry as written, for the order of candidates.
    QDate dueOf(int codigo) const
    {
        const int i = byCodigo_.value(codigo, -1);
        return i >= 0 ? entries_[size_t(i)].e->data : QDate();
    }

private:
    QHash<int, TextSignal> textSignals(const Matcher::Line& line, const QSet<QString>& words,
                                       const QString& normalized) const;
    // Scores the entry as a candidate for the line; the reasons in words only when `describe`.
    void scoreEntry(const Matcher::Line& line, const LineFacts& facts, int index, Kind kind,
                    std::vector<Candidate>& out, bool describe = false) const;
    // The words of four letters or more of the entry's history, as numbers of the dictionary.
    const std::vector<int>& historyWords(int index) const;
    int wordId(const QString& word) const;
    void feeAndTransfer(const Matcher::Line& line, const QSet<QString>& words,
                        std::vector<Candidate>& out) const;

    const Matcher::Input& in_;
    QHash<int, CounterpartyInfo> counterparties_;
    QHash<QString, std::vector<int>> byWord_;
    QHash<QString, std::vector<const Matcher::Rule*>> rules_;
    std::vector<PreparedEntry> entries_;
    DatedAmounts openPay_, openReceive_;
    std::vector<Amounted> settledPay_, settledReceive_;
    QHash<int, std::vector<Dated>> payByCounterparty_, receiveByCounterparty_;
    QHash<int, const Matcher::Account*> accounts_;
    QHash<int, int> byCodigo_;
    // The words of four letters or more of each history, worked out once per distinct text.
    mutable std::vector<const std::vector<int>*> historyWords_;
    mutable std::unordered_map<QString, std::vector<int>> wordsOfHistory_;  // stable references
    mutable std::unordered_map<QString, int> dictionary_;
    // The line that last looked at each entry, so that one line scores an entry once.
    mutable std::vector<qint64> seenAt_;
    mutable qint64 lineSerial_ = 0;
    std::vector<const CounterpartyInfo*> counterpartyOf_;
    double maxDaily_ = 0.01 / 30;
};

int Context::learnedCounterparty(const QString& normalized) const
{
    // Only an exact match of the normalized text counts.
    const auto it = rules_.find(normalized);
    if (it == rules_.end())
        return 0;
    const Matcher::Rule* best = nullptr;
    bool tie = false;
    for (const Matcher::Rule* r : *it) {
        // The rule used most often wins; an equal count for a different counterparty makes a tie
        // and the answer 0: A×3 and B×3 give 0, A×3 and B×2 give A.
        if (!best || r->vezes > best->vezes) {
            best = r;
            tie = false;
        } else if (r->vezes == best->vezes && r->fornecedor != best->fornecedor) {
            tie = true;
        }
    }
    return best && !tie ? best->fornecedor : 0;
}

QHash<int, TextSignal> Context::textSignals(const Matcher::Line& line, const QSet<QString>& words,
                                            const QString& normalized) const
{
    QHash<int, TextSignal> out;
    if (const int rule = learnedCounterparty(normalized)) {
        // ruleUses is the count of the winning counterparty's rule for this text.
        out[rule].rule = true;
        for (const Matcher::Rule* r : rules_.value(normalized))
            if (r->fornecedor == rule)
                out[rule].ruleUses = r->vezes;
    }
    const QStringList runs = TextNormalizer::digitRuns(line.text);
    if (!runs.isEmpty())
        for (auto it = counterparties_.begin(); it != counterparties_.end(); ++it)
            for (const QString& run : runs)
                if (it->digits.size() >= run.size() && it->digits.contains(run))
                    out[it.key()].document = true;
    QSet<int> named;
    for (const QString& w : words)
        for (int c : byWord_.value(w))
            named.insert(c);
    // Only counterparties reached through byWord_ come here, so each has at least one name word
    // and the share's divisor is never zero; a four-word name with two of them in the text gives
    // 0.5.
    for (int c : named) {
        const CounterpartyInfo& info = counterparties_[c];
        TextSignal& s = out[c];
        for (const QString& w : info.nameWords)
            if (words.contains(w))
                s.nameWords << w;
        s.nameShare = double(s.nameWords.size()) / double(info.nameWords.size());
    }
    return out;
}

int Context::wordId(const QString& word) const
{
    // emplace keeps the id of a known word and otherwise gives the next number, so ids are dense
    // and stay fixed for the Context's life.
    return dictionary_.emplace(word, int(dictionary_.size())).first->second;
}

const std::vector<int>& Context::historyWords(int index) const
{
    // Two caches: a pointer per entry, and one vector per distinct history text, shared by entries
    // with the same text. The pointers rely on unordered_map keeping its elements in place across
    // rehashing.
    const std::vector<int>*& words = historyWords_[size_t(index)];
    if (!words) {
        const QString& text = entries_[size_t(index)].e->historico;
        auto found = wordsOfHistory_.find(text);
        if (found == wordsOfHistory_.end()) {
            std::vector<int> ids;
            for (const QString& w : TextNormalizer::words(text)) {
                int letters = 0;
                for (QChar ch : w)
                    letters += ch.isLetter() ? 1 : 0;
                // Digits don't count toward the four letters: "ABC123" has three and is dropped.
                if (letters >= 4)
                    ids.push_back(wordId(w));
            }
            found = wordsOfHistory_.emplace(text, std::move(ids)).first;
        }
        words = &found->second;
    }
    return *words;
}

void Context::scoreEntry(const Matcher::Line& line, const LineFacts& facts, int index, Kind kind,
                         std::vector<Candidate>& out, bool describe) const
{
    // Adds at most one candidate. Its score is amount (40 equal or LinkManual, 25 with interest,
    // 10 partial) plus date (30, 20, 12, 8 or 0) plus text (rule 30, document 30, name 20 or 10,
    // one history word 5), then +5 or -5 for the account. Settle as given is turned into Settle,
    // SettleWithInterest or Partial by the amount.
    const QHash<int, TextSignal>& sig = facts.textSignals;
    const PreparedEntry& p = entries_[size_t(index)];
    const Matcher::Entry& e = *p.e;
    const bool pay = line.cents < 0;
    const qint64 paid = std::llabs(line.cents);
    const qint64 amount = pay ? e.pagoCents : e.recebidoCents;
    const CounterpartyInfo* info = counterpartyOf_[size_t(index)];
    const double daily = info ? info->daily : 0.01 / 30;
    // Open entries are late from the due date moved to a business day, manual ones from the date
    // as written.
    const qint64 late =
        line.date.toJulianDay() - (kind == Kind::LinkManual ? p.dueDay : p.movedDay);
    if (kind != Kind::LinkManual) {
        // Most entries of the amount band are below the line by more than interest explains:
        // they are left before anything else is worked out.
        const qint64 remaining = amount - e.integralizadoCents;
        // Remaining 100000, 10 days late at 0.001 a day: band = 3000 + 5 = 3005, so a payment of
        // 103005 passes and 103006 is dropped. When not late the band is -1 and any excess over
        // one cent is dropped.
        if (paid > remaining + 1) {
            const qint64 band =
                late >= 1 ? qint64(double(remaining) * (0.02 + daily * double(late)) + 0.5) + 5
                          : -1;
            if (paid - remaining > band)
                return;
        }
    }
    Candidate c;
    c.kind = kind;
    c.entry = e.codigo;
    Reasons why{describe, &c.reasons};

    // Amount.
    if (kind == Kind::LinkManual) {
        c.score += 40;
        why.add([&] { return QString(QStringLiteral("já lançado à mão — só vincular")); });
    } else {
        const qint64 remaining = amount - e.integralizadoCents;
        // One cent either way counts as equal.
        if (std::llabs(paid - remaining) <= 1) {
            c.kind = Kind::Settle;
            c.score += 40;
            why.add([&] { return QString(QStringLiteral("valor igual ao do título")); });
        } else if (paid > remaining) {
            const qint64 excess = paid - remaining;  // within the interest band, seen above
            c.kind = Kind::SettleWithInterest;
            c.interestCents = excess;
            c.score += 25;
            why.add([&] {
                return QString(QStringLiteral("valor %1 acima do título (juros/multa estimados %2)")
                                   .arg(percent(100.0 * double(excess) / double(remaining)),
                                        Amounts::currency(excess)));
            });
        } else {
            c.kind = Kind::Partial;
            c.missingCents = remaining - paid;
            c.score += 10;
            why.add([&] {
                return QString(QStringLiteral("valor menor que o do título (faltam %1)")
                                   .arg(Amounts::currency(c.missingCents)));
            });
        }
    }

    // Date.
    if (kind != Kind::LinkManual && p.due != e.data) {
        why.add([&] {
            const QString holiday = BusinessDays::holidayName(e.data);
            return QStringLiteral("vencimento em %1 (%2) passa para %3")
                .arg(dayMonth(e.data), holiday.isEmpty() ? weekday(e.data) : holiday,
                     dayMonth(p.due));
        });
    }
    const auto when = [&] {
        if (late == 0)
            return kind == Kind::LinkManual ? QStringLiteral("mesma data")
                                            : QStringLiteral("pago no dia do vencimento");
        if (kind == Kind::LinkManual)
            return QStringLiteral("lançado com %1 de diferença").arg(days(std::llabs(late)));
        return late > 0 ? QStringLiteral("pago %1 após o vencimento").arg(days(late))
                        : QStringLiteral("pago %1 antes do vencimento").arg(days(-late));
    };
    // Settled with interest 1 to 30 days late still earns 20, since the excess already suggests a
    // late payment; a plain Settle 12 days late earns 0.
    if (late == 0)
        c.score += 30;
    else if (std::llabs(late) <= 3 ||
             (c.kind == Kind::SettleWithInterest && late >= 1 && late <= 30))
        c.score += 20;
    else if (late >= -15 && late <= -4)
        c.score += 12;
    else if (late >= 4 && late <= 10)
        c.score += 8;
    why.add(when);

    // Text.
    static const TextSignal none;
    const auto found = sig.find(e.fornecedor);
    const TextSignal& s = found == sig.end() ? none : *found;
    const QString name = info && info->cp ? info->cp->nome : QString();
    if (s.rule) {
        c.score += 30;
        why.add([&] {
            return QString(QStringLiteral("este texto já foi ligado a %1 (%2)")
                               .arg(name, s.ruleUses == 1
                                              ? QStringLiteral("1 vez")
                                              : QStringLiteral("%1 vezes").arg(s.ruleUses)));
        });
    }
    if (s.document) {
        c.score += 30;
        why.add([&] { return QString(QStringLiteral("CPF/CNPJ de %1 no texto").arg(name)); });
    }
    if (s.nameShare >= 0.5) {
        c.score += 20;
        why.add([&] {
            return QString(QStringLiteral("\"%1\" = nome do fornecedor")
                               .arg(s.nameWords.join(QLatin1Char(' '))));
        });
    } else if (s.nameShare >= 0.25) {
        c.score += 10;
        why.add([&] {
            return QString(QStringLiteral("\"%1\" = parte do nome do fornecedor")
                               .arg(s.nameWords.join(QLatin1Char(' '))));
        });
    }
    // The first shared history word is enough; it adds 5 points once at most.
    for (const int w : historyWords(index)) {
        if (std::binary_search(facts.wordIds.begin(), facts.wordIds.end(), w)) {
            c.score += 5;
            why.add([&] {
                // Words are found back by a linear search of the dictionary, only when the reasons
                // are being written.
                for (const auto& [word, id] : dictionary_)
                    if (id == w)
                        return QStringLiteral("\"%1\" do histórico no texto").arg(word);
                return QString();
            });
            break;
        }
    }

    // Account.
    if (e.banco == in_.account) {
        c.score += 5;
        why.add([&] { return QString(QStringLiteral("o título já está nesta conta")); });
    } else if (e.banco != Matcher::kCashBox && e.banco != 0) {
        c.score -= 5;
        const Matcher::Account* other = accounts_.value(e.banco);
        why.add([&] {
            return QString(QStringLiteral("o título está em outra conta (%1)")
                               .arg(other ? other->nome : QString::number(e.banco)));
        });
    }
    out.push_back(c);
}

void Context::feeAndTransfer(const Matcher::Line& line, const QSet<QString>& words,
                             std::vector<Candidate>& out) const
{
    // Links to fee and transfer entries already on this account come first; a link of a kind
    // prevents proposing a new entry of that same kind.
    const bool pay = line.cents < 0;
    const qint64 paid = std::llabs(line.cents);
    const QString plain = TextNormalizer::plain(line.text).trimmed();
    const QChar tipo = pay ? QLatin1Char('P') : QLatin1Char('R');

    // An existing fee or transfer half on this account: linked, never written twice.
    bool feeLinked = false, transferLinked = false;
    const std::vector<Amounted>& settled = pay ? settledPay_ : settledReceive_;
    // Amounts within one cent of the line's.
    for (auto it = std::lower_bound(settled.begin(), settled.end(), Amounted{paid - 1, -1});
         it != settled.end() && it->cents <= paid + 1; ++it) {
        const PreparedEntry& p = entries_[size_t(it->entry)];
        const Matcher::Entry& e = *p.e;
        const qint64 apart = std::llabs(p.dueDay - line.date.toJulianDay());
        // Only kMovBancos entries on this account within feeLinkWindow days; the historico tells
        // whether they are fees or transfer halves.
        if (e.fornecedor != Matcher::kMovBancos || e.banco != in_.account ||
            apart > in_.settings.feeLinkWindow)
            continue;
        const QString h = e.historico.trimmed();
        const bool fee =
            h == (pay ? QLatin1String("TARIFAS PAGAS") : QLatin1String("TARIFAS RECEBIDAS"));
        const bool transfer =
            h.startsWith(pay ? QLatin1String("- TRANSF Dest:") : QLatin1String("+ TRANSF Origem:"));
        if (!fee && !transfer)
            continue;
        (fee ? feeLinked : transferLinked) = true;
        Candidate c;
        c.kind = fee ? Kind::LinkFee : Kind::LinkTransfer;
        c.entry = e.codigo;
        // Amount 40, date 30 or 20, and 30 for being already booked: 100 on the same day,
        // otherwise 90.
        c.score = 40 + (apart == 0 ? 30 : 20) + 30;
        c.reasons << QStringLiteral("valor igual ao do lançamento")
                  << (apart == 0 ? QStringLiteral("mesma data")
                                 : QStringLiteral("lançado com %1 de diferença").arg(days(apart)))
                  << (fee ? QStringLiteral("tarifa já lançada nesta conta")
                          : QStringLiteral("transferência já lançada nesta conta"));
        out.push_back(c);
    }

    // A fee of the bank, by its type or by the start of its text.
    static const QStringList feeTypes = {QStringLiteral("FEE"), QStringLiteral("SRVCHG"),
                                         QStringLiteral("INT")};
    static const QStringList feeStarts = {QStringLiteral("TARIFA"),   QStringLiteral("TAR "),
                                          QStringLiteral("IOF"),      QStringLiteral("JUROS"),
                                          QStringLiteral("ENCARGOS"), QStringLiteral("CESTA")};
    Candidate fee;
    fee.kind = Kind::Fee;
    fee.tipo = tipo;
    // The bank's type gives 90; only without it is the text's start tried, for 60.
    if (feeTypes.contains(line.trntype)) {
        fee.score = 90;
        fee.reasons << QStringLiteral("o banco classifica a linha como tarifa ou juros (%1)")
                           .arg(line.trntype);
    } else {
        for (const QString& start : feeStarts)
            if (plain.startsWith(start)) {
                fee.score = 60;
                fee.reasons << QStringLiteral("o texto começa com \"%1\"").arg(start.trimmed());
                break;
            }
    }
    if (fee.score > 0 && !feeLinked) {
        fee.reasons << (pay ? QStringLiteral("lançar como \"TARIFAS PAGAS\"")
                            : QStringLiteral("lançar como \"TARIFAS RECEBIDAS\""));
        out.push_back(fee);
    }

    // A transfer to or from another account of the user, named in the text.
    if (!(words.contains(QStringLiteral("TRANSF")) || words.contains(QStringLiteral("PIX")) ||
          words.contains(QStringLiteral("TED")) || plain.contains(QLatin1String("TRANSFER"))))
        return;
    static const QSet<QString> generic = {QStringLiteral("BANCO"),    QStringLiteral("CONTA"),
                                          QStringLiteral("CORRENTE"), QStringLiteral("COLOQUE"),
                                          QStringLiteral("AQUI"),     QStringLiteral("CARTAO")};
    const QString textDigits = TextNormalizer::digits(line.text);
    std::vector<const Matcher::Account*> named;
    // An account counts as named by a word of four letters or more that isn't generic, or by its
    // branch and number digits (six or more) found in the text's digits.
    for (const Matcher::Account& a : in_.accounts) {
        if (a.codigo == in_.account || a.codigo == Matcher::kCashBox)
            continue;
        bool found = false;
        for (const QString& w : TextNormalizer::words(a.nome))
            if (w.size() >= 4 && !generic.contains(w) && words.contains(w))
                found = true;
        const QString accountDigits = TextNormalizer::digits(a.agencia + a.numeroConta);
        if (accountDigits.size() >= 6 && textDigits.contains(accountDigits))
            found = true;
        if (found)
            named.push_back(&a);
    }
    if (named.size() != 1 || transferLinked)
        return;  // none, no way to tell which, or already booked
    Candidate t;
    t.kind = Kind::Transfer;
    t.tipo = tipo;
    t.otherAccount = named.front()->codigo;
    t.score = 60;
    t.reasons << QStringLiteral("o texto cita a conta %1").arg(named.front()->nome);
    out.push_back(t);
}

std::vector<Candidate> Context::candidates(const Matcher::Line& line, const LineFacts& facts) const
{
    std::vector<Candidate> out;
    // A zero-cent line gets no candidate and so becomes a New proposal in match.
    if (line.cents == 0)
        return out;
    out.reserve(32);
    const bool pay = line.cents < 0;
    const qint64 paid = std::llabs(line.cents);
    const QSet<QString>& words = facts.words;
    const QHash<int, TextSignal>& sig = facts.textSignals;
    const int window = in_.settings.dateWindow;

    feeAndTransfer(line, words, out);

    // Open entries whose remaining amount is in the band: equal, or below by no more than
    // interest over the whole window explains.
    const qint64 day = line.date.toJulianDay();
    // An entry due on or after the line's date can only be paid exactly; one due before it, with
    // interest for at most the days since its bucket's first day.
    const auto lowFrom = [&](qint64 firstDay) {
        // An entry due on or after the line cannot carry interest; otherwise the amount is divided
        // by the largest growth possible: paid 103005, 10 days, 0.001 a day gives 103000 / 1.03,
        // about 100000, less one cent of margin.
        const qint64 late = day - firstDay;
        if (late <= 0)
            return paid - 1;
        return std::max<qint64>(1,
                                qint64(double(paid - 5) / (1.02 + maxDaily_ * double(late))) - 1);
    };
    // Stamps the entries this line scores, so the partial pass does not score them again.
    const qint64 serial = ++lineSerial_;
    (pay ? openPay_ : openReceive_)
        .each(day - window, day + window, lowFrom, paid + 1, [&](const Amounted& a) {
            // Drops the entries a whole bucket brought in from outside the exact window.
            if (std::llabs(entries_[size_t(a.entry)].dueDay - day) > window)
                return;
            seenAt_[size_t(a.entry)] = serial;
            scoreEntry(line, facts, a.entry, Kind::Settle, out);
        });
    // Partial payments: only entries of a counterparty the text points to. Such a candidate below
    // a proposal's score is kept only among the line's three best of the rest; one that cannot
    // reach the third of those is not scored at all (the result is the same, in any order).
    int rest[3] = {-1000, -1000, -1000};  // the three best scores below a proposal's, so far
    const auto note = [&](int score) {
        // Keeps the three best scores below a proposal's, highest first: {50, 40, 30} with 45
        // becomes {50, 45, 40}.
        if (score >= kMinimumProposal || score <= rest[2])
            return;
        rest[2] = score;
        std::sort(std::begin(rest), std::end(rest), std::greater<int>());
    };
    for (const Candidate& c : out)
        if (consumesEntry(c.kind))
            note(c.score);
    const auto& byCounterparty = pay ? payByCounterparty_ : receiveByCounterparty_;
    for (auto s = sig.begin(); s != sig.end(); ++s) {
        if (!s->any())
            continue;
        const auto found = byCounterparty.find(s.key());
        if (found == byCounterparty.end())
            continue;
        // The text part of the score exactly as scoreEntry adds it.
        const int text = (s->rule ? 30 : 0) + (s->document ? 30 : 0) +
                         (s->nameShare >= 0.5    ? 20
                          : s->nameShare >= 0.25 ? 10
                                                 : 0);
        for (auto it = std::lower_bound(found->begin(), found->end(), Dated{day - window, -1});
             it != found->end() && it->day <= day + window; ++it) {
            if (seenAt_[size_t(it->entry)] == serial)
                continue;
            const PreparedEntry& p = entries_[size_t(it->entry)];
            const Matcher::Entry& e = *p.e;
            // Only entries still missing more than one cent beyond the payment; equal amounts or
            // overpayments were the open pass's.
            if ((pay ? e.pagoCents : e.recebidoCents) - e.integralizadoCents <= paid + 1)
                continue;
            const qint64 late = day - p.movedDay;
            const int date = late == 0                   ? 30
                             : std::llabs(late) <= 3     ? 20
                             : late >= -15 && late <= -4 ? 12
                             : late >= 4 && late <= 10   ? 8
                                                         : 0;
            // The best the entry could score: partial 10, its date and text points, a history word
            // and this account, 5 each. With date 0 and text 10 the bound is 30, skipped once the
            // third best of the rest is over 30.
            const int bound = 10 + date + text + 5 + 5;
            if (bound < kMinimumProposal && bound < rest[2])
                continue;
            seenAt_[size_t(it->entry)] = serial;
            scoreEntry(line, facts, it->entry, Kind::Settle, out);
            note(out.back().score);
        }
    }
    // Entries the user settled by hand.
    const std::vector<Amounted>& settled = pay ? settledPay_ : settledReceive_;
    for (auto it = std::lower_bound(settled.begin(), settled.end(), Amounted{paid - 1, -1});
         it != settled.end() && it->cents <= paid + 1; ++it) {
        const PreparedEntry& p = entries_[size_t(it->entry)];
        // kMovBancos entries are feeAndTransfer's; manual ones are looked for within manualWindow
        // days of the date as written.
        if (p.e->fornecedor == Matcher::kMovBancos ||
            std::llabs(p.dueDay - line.date.toJulianDay()) > in_.settings.manualWindow)
            continue;
        scoreEntry(line, facts, it->entry, Kind::LinkManual, out);
    }
    return out;
}

void Context::describe(const Matcher::Line& line, const LineFacts& facts, Candidate& c) const
{
    // Fee and transfer candidates already have reasons, and candidates without an entry have
    // nothing to rescore.
    if (!c.reasons.isEmpty() || c.entry == 0)
        return;
    const int index = byCodigo_.value(c.entry, -1);
    if (index < 0)
        return;
    std::vector<Candidate> again;
    // Rescoring with the same inputs and Settle gives back the same kind and score, now with the
    // reasons written.
    scoreEntry(line, facts, index, c.kind == Kind::LinkManual ? Kind::LinkManual : Kind::Settle,
               again, true);
    if (!again.empty())
        c.reasons = again.front().reasons;
}

LineFacts Context::facts(const Matcher::Line& line) const
{
    LineFacts f;
    const QStringList wordList = TextNormalizer::words(line.text);
    f.words = QSet<QString>(wordList.begin(), wordList.end());
    f.normalized = TextNormalizer::normalize(line.text);
    f.textSignals = textSignals(line, f.words, f.normalized);
    for (const QString& w : f.words)
        f.wordIds.push_back(wordId(w));
    // Sorted so scoreEntry can look up history words by binary search.
    std::sort(f.wordIds.begin(), f.wordIds.end());
    return f;
}

// The order of candidates: best score first; then the oldest due date, an entry settled by hand
// before an open one, the lower CODIGO.
struct Ranked {
    const Candidate* c;
    QDate due;
};

bool better(const Ranked& a, const Ranked& b)
{
    if (a.c->score != b.c->score)
        return a.c->score > b.c->score;
    const bool aEntry = a.c->entry != 0, bEntry = b.c->entry != 0;
    // At equal score a candidate with an entry ranks ahead of a fee, transfer or new one.
    if (aEntry != bEntry)
        return aEntry;
    if (a.due != b.due)
        return a.due < b.due;
    const bool aManual = a.c->kind == Kind::LinkManual, bManual = b.c->kind == Kind::LinkManual;
    if (aManual != bManual)
        return aManual;
    if (a.c->entry != b.c->entry)
        return a.c->entry < b.c->entry;
    return int(a.c->kind) < int(b.c->kind);
}

}  // namespace

Matcher::Confidence Matcher::confidenceOf(int score, int rival)
{
    // Alta needs 85 and a lead of 15: 100 against 85 is Alta, 100 against 86 Média; under 55 is
    // Baixa.
    if (score >= 85 && score - rival >= 15)
        return Confidence::Alta;
    if (score >= kMinimumProposal)
        return Confidence::Media;
    return Confidence::Baixa;
}

QString Matcher::confidenceName(Confidence c)
{
    switch (c) {
        case Confidence::Alta:
            return QStringLiteral("Alta");
        case Confidence::Media:
            return QStringLiteral("Média");
        case Confidence::Baixa:
            return QStringLiteral("Baixa");
    }
    return QString();
}

std::vector<Matcher::Proposal> Matcher::match(const Input& input)
{
    const Context context(input);
    const size_t n = input.lines.size();
    std::vector<std::vector<Candidate>> all(n);
    std::vector<std::vector<Ranked>> ranked(n);
    std::vector<LineFacts> facts(n);
    for (size_t i = 0; i < n; ++i) {
        facts[i] = context.facts(input.lines[i]);
        std::vector<Candidate> scored = context.candidates(input.lines[i], facts[i]);
        // Kept: what may become a proposal, and the three best of the rest, which are only
        // offered as other possibilities; only those are put in order.
        std::vector<Ranked> order;
        order.reserve(scored.size());
        for (const Candidate& c : scored)
            order.push_back({&c, c.entry ? context.dueOf(c.entry) : QDate()});
        // Candidates that claim no entry are always kept, whatever their score.
        const auto rest = std::partition(order.begin(), order.end(), [](const Ranked& r) {
            return r.c->score >= kMinimumProposal || !consumesEntry(r.c->kind);
        });
        // At most three of the rest, sorted only as far as needed.
        const auto restEnd = order.end() - rest > 3 ? rest + 3 : order.end();
        std::partial_sort(rest, restEnd, order.end(), better);
        order.erase(restEnd, order.end());
        std::sort(order.begin(), order.end(), better);
        // The candidate is moved out of scored by its offset, found from the pointer in order.
        for (const Ranked& r : order)
            all[i].push_back(std::move(scored[size_t(r.c - scored.data())]));
        // Built only after all[i] is complete, so these pointers stay valid.
        for (const Candidate& c : all[i])
            ranked[i].push_back({&c, c.entry ? context.dueOf(c.entry) : QDate()});
    }

    // A fee or transfer that outscores every entry of its line is that line's proposal; the
    // line then claims no entry.
    std::vector<int> floorScore(n, kMinimumProposal);
    for (size_t i = 0; i < n; ++i)
        for (const Ranked& r : ranked[i])
            if (!consumesEntry(r.c->kind))
                floorScore[i] = std::max(floorScore[i], r.c->score + 1);

    struct Pair {
        size_t line;
        Ranked r;
    };
    std::vector<Pair> pairs;
    for (size_t i = 0; i < n; ++i)
        for (const Ranked& r : ranked[i])
            if (consumesEntry(r.c->kind) && r.c->score >= floorScore[i])
                pairs.push_back({i, r});
    std::sort(pairs.begin(), pairs.end(), [&](const Pair& a, const Pair& b) {
        // Pairs that better cannot order are ordered by the line's date, then its key, so the
        // result does not depend on the order of lines.
        if (better(a.r, b.r) != better(b.r, a.r))
            return better(a.r, b.r);
        const Line& la = input.lines[a.line];
        const Line& lb = input.lines[b.line];
        if (la.date != lb.date)
            return la.date < lb.date;
        return la.key < lb.key;
    });
    std::vector<const Candidate*> assigned(n, nullptr);
    QSet<int> taken;
    for (const Pair& p : pairs) {
        // Greedy from the best pair down: each line gets one entry and each entry one line.
        if (assigned[p.line] || taken.contains(p.r.c->entry))
            continue;
        assigned[p.line] = p.r.c;
        taken.insert(p.r.c->entry);
    }

    // Lines that want the same entry as much as the one that got it: the choice between them is
    // a guess.
    QHash<int, std::pair<int, int>> bestForEntry;  // entry -> best score of a line, lines there
    for (size_t i = 0; i < n; ++i) {
        QSet<int> counted;
        for (const Ranked& r : ranked[i]) {
            // counted keeps one line from counting twice for the same entry under different kinds.
            if (!consumesEntry(r.c->kind) || counted.contains(r.c->entry))
                continue;
            counted.insert(r.c->entry);
            auto& b = bestForEntry[r.c->entry];
            if (r.c->score > b.first)
                b = {r.c->score, 1};
            else if (r.c->score == b.first)
                ++b.second;
        }
    }

    std::vector<Proposal> out(n);
    for (size_t i = 0; i < n; ++i) {
        const Line& line = input.lines[i];
        Proposal& p = out[i];
        const Candidate* chosen = assigned[i];
        if (!chosen)
            for (const Ranked& r : ranked[i])
                if (!consumesEntry(r.c->kind) && r.c->score >= kMinimumProposal) {
                    chosen = r.c;
                    break;
                }
        Candidate fresh;
        fresh.kind = Kind::New;
        fresh.tipo = line.cents < 0 ? QLatin1Char('P') : QLatin1Char('R');
        fresh.counterparty = context.learnedCounterparty(facts[i].normalized);
        fresh.reasons << (fresh.counterparty ? QStringLiteral("fornecedor de uma regra aprendida")
                                             : QStringLiteral("nenhum título corresponde"));
        if (chosen) {
            p.chosen = *chosen;
            context.describe(line, facts[i], p.chosen);
            // The rival is the best other candidate of the same line.
            int rival = 0;
            for (const Ranked& r : ranked[i])
                if (r.c != chosen)
                    rival = std::max(rival, r.c->score);
            p.chosen.confidence = confidenceOf(chosen->score, rival);
            if (rival == chosen->score && consumesEntry(chosen->kind))
                p.chosen.reasons << QStringLiteral("há outro título igual");
            const auto contest = bestForEntry.value(chosen->entry);
            if (consumesEntry(chosen->kind) && contest.first == chosen->score &&
                contest.second > 1) {
                if (p.chosen.confidence == Confidence::Alta)
                    p.chosen.confidence = Confidence::Media;
                p.chosen.reasons << QStringLiteral("há outra linha igual no extrato");
            }
            // Only Alta proposals that settle in full start ticked; the others ask for attention.
            p.ticked = p.chosen.confidence == Confidence::Alta && p.chosen.kind != Kind::Partial;
            p.needsAttention = !p.ticked;
        } else {
            p.chosen = fresh;
            // A learned counterparty makes a new entry Média and ticked; otherwise it is Baixa and
            // needs attention.
            p.chosen.confidence = fresh.counterparty ? Confidence::Media : Confidence::Baixa;
            p.ticked = fresh.counterparty != 0;
            p.needsAttention = fresh.counterparty == 0;
        }
        for (const Ranked& r : ranked[i]) {
            // Up to three alternatives in rank order, each rated against the chosen candidate's
            // score.
            if (r.c == chosen || p.alternatives.size() >= 3)
                continue;
            Candidate alt = *r.c;
            context.describe(line, facts[i], alt);
            alt.confidence = confidenceOf(alt.score, chosen ? chosen->score : 0);
            p.alternatives.push_back(alt);
        }
        if (p.chosen.kind != Kind::New) {
            // A new entry is always offered last, in place of the third alternative when there are
            // three.
            if (p.alternatives.size() >= 3)
                p.alternatives.pop_back();
            p.alternatives.push_back(fresh);
        }
    }
    return out;
}
