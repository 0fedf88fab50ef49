#pragma once
#include "accounts/import/DuplicateCheck.h"
#include "accounts/import/Matcher.h"
#include "accounts/import/Statement.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <vector>

// The review of an imported statement ("Conferência"): one row per line of the statement with
// what the import proposes for it, and the verbs of the keyboard: accept and go to the next row
// that needs attention (Enter), choose another possibility (1 to 3), a new entry (N), ignore (I),
// tick or untick (Space). It never writes: the rows ticked are what "Aplicar" will write.
//
// Each row is in one of five groups, which the filters of the screen show: "Precisa de atenção"
// (a proposal of medium confidence not yet accepted, a partial payment, a new entry without its
// counterparty, a possible duplicate, a future line, an ambiguous amount), "Quitações", "Novos",
// "Já importadas" and "Ignoradas" (balance rows, lines ignored).
//
// One entry is settled by at most one line: choosing for a line an entry another line holds
// takes it from that line, which goes back to "Precisa de atenção".
class ReviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Tick, Date, Text, Amount, Proposal, Confidence, ColumnCount };
    enum class Group { NeedsAttention, Settlements, New, AlreadyImported, Ignored };
    enum Role {
        GroupRole = Qt::UserRole + 1,  // int(Group)
        ReasonsRole,                   // "Por que: ..." of the proposal
        AlternativesRole,              // QStringList "[1] ...", up to three
        KeyRole,                       // the line's key
    };

    struct Row {
        Statement::Line line;
        QString key;
        DuplicateCheck::Result duplicate;
        Matcher::Proposal proposal;               // as the matcher made it
        Matcher::Candidate current;               // what "Aplicar" would write
        std::vector<Matcher::Candidate> options;  // every possibility, the proposal first
        bool ticked = false;
        bool ignored = false;
        bool accepted = false;   // the user confirmed the proposal
        bool withdrawn = false;  // its entry was changed since the review read it
    };

    // `lines`, `keys` and `duplicates` go together line by line; `proposals` are the matcher's
    // for the movement lines that are new, in their order (their `Matcher::Line::key`s).
    ReviewModel(const Statement& statement, const QStringList& keys,
                const std::vector<DuplicateCheck::Result>& duplicates, const Matcher::Input& input,
                const std::vector<Matcher::Proposal>& proposals, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The verbs; each answers whether the row changed. acceptAndNext answers the next row that
    // needs attention after `row` (from the top again at the end), -1 when none is left.
    int acceptAndNext(int row);
    bool toggle(int row);
    bool chooseAlternative(int row, int number);  // 1 to 3
    bool makeNew(int row);
    bool ignore(int row);
    // The counterparty of a new entry ("— escolher —" until chosen).
    bool setCounterparty(int row, int counterparty);
    // An entry changed or deleted since the review read it: no row may settle it any more. A row
    // that proposed it becomes a new entry again and goes back to "Precisa de atenção" with
    // `message` among its reasons.
    void withdrawEntry(int entry, const QString& message);

    const Row& row(int r) const { return rows_[size_t(r)]; }
    Group group(int r) const;
    int count(Group g) const;
    int nextNeedingAttention(int after) const;
    // "18 quitações R$ 9.412,10 · 9 novos R$ 1.203,44", of the ticked rows; a note of the rows of
    // medium confidence left unticked, which "Aplicar" leaves out.
    QString summary() const;
    // The sum of the ticked rows' amounts, in cents: what the account's balance moves by.
    qint64 tickedCents() const;
    static QString groupName(Group g);

private:
    bool attention(const Row& r) const;
    std::vector<const Matcher::Candidate*> alternativesOf(const Row& r) const;
    bool entryHeldElsewhere(int entry, int row) const;
    void release(int entry, int except);
    // The row's "Novo lançamento": the matcher's, with its learned counterparty, or a bare one.
    static Matcher::Candidate newEntryOf(const Row& r);
    void changed(int r);
    QString proposalText(const Row& r) const;
    QString confidenceText(const Row& r) const;
    QString candidateText(const Matcher::Candidate& c, const Statement::Line& line) const;

    std::vector<Row> rows_;
    QHash<int, Matcher::Entry> entries_;
    QHash<int, QString> counterparties_;
    QHash<int, QString> accounts_;
};
