/*
 * Takes one bank file from its bytes to a review model. read and readBytes parse the file,
 * retrying a CSV with a saved column mapping, and point current_ at the first importable
 * statement; nextStatement steps through the others. findAccount proposes the account, and
 * prepare(account) keys the lines, drops those imported before, runs the matcher and builds the
 * review. heading, periodLine and balanceLine describe the result for the screen, and problem_
 * holds the message of the last step that failed. Each read clears the review, so prepare must run
 * again after any re-read.
 */
#include "accounts/import/ImportSession.h"

#include "accounts/import/Amounts.h"
#include "accounts/import/CandidateReader.h"
#include "accounts/import/DuplicateCheck.h"
#include "accounts/import/LineKey.h"
#include "accounts/import/SavedCsvMapping.h"
#include "accounts/import/StatementDates.h"
#include "accounts/import/TextEncoding.h"
#include "ledger/AccountBalance.h"
#include "storage/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

bool ImportSession::read(const QString& path, const StatementFile::Options& options)
{
    // When the file cannot be opened, file_ is reset so the accessors no longer show statements of
    // an earlier file.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        file_ = StatementFile();
        problem_ = QStringLiteral("Não foi possível abrir o arquivo: %1.").arg(f.errorString());
        return false;
    }
    // The size is checked before readAll, so a file over the limit is never loaded into memory.
    if (f.size() > StatementFile::kMaximumSize) {
        file_ = StatementFile();
        problem_ = StatementFile::tooLargeMessage(f.size());
        return false;
    }
    return readBytes(path, f.readAll(), options);
}

bool ImportSession::readBytes(const QString& path, const QByteArray& bytes,
                              const StatementFile::Options& options)
{
    // The same file read again (another encoding, the user's mapping or answers) stays on its
    // statement and keeps the account of the mapping found for it.
    const bool same = path == path_ && bytes == bytes_;
    // Remembers the statement on screen so that re-reading the same bytes can return to it.
    const int was = current_;
    // A different file must not inherit the account of a mapping found for the previous one.
    if (!same)
        profileAccount_ = 0;
    path_ = path;
    bytes_ = bytes;
    options_ = options;
    // This first parse, with the caller's options, gives the header or shape that
    // SavedCsvMapping::find looks up.
    file_ = StatementFile::read(bytes, options);
    // A CSV file of a header row or a shape mapped before is read with that mapping.
    if (file_.format == StatementFile::Format::Csv && !options.csv.hasRoles()) {
        // Only tried when the caller gave no column roles, so a mapping the user has just set
        // takes precedence over a saved one. On a hit the bytes are parsed again with the saved
        // profile, and its account is kept for findAccount.
        const SavedCsvMapping::Found saved = SavedCsvMapping::find(db_, file_);
        if (saved.account) {
            options_.csv = saved.profile;
            file_ = StatementFile::read(bytes, options_);
            profileAccount_ = saved.account;
        }
    }
    // Every read starts over: statement index, message and review are cleared, so anything prepare
    // built is gone.
    current_ = 0;
    problem_.clear();
    review_.reset();
    // A refusal of the whole file (format, answers) stops here, before any statement is chosen.
    if (!file_.refusal.isEmpty()) {
        problem_ = file_.refusal;
        return false;
    }
    // The bound check is needed because another encoding or other answers can give fewer
    // statements than the earlier read.
    if (same && was < int(file_.statements.size()) &&
        file_.statements[size_t(was)].refusal.isEmpty()) {
        current_ = was;
        return true;
    }
    // The first statement that can be imported (a file of several accounts: one at a time).
    for (size_t i = 0; i < file_.statements.size(); ++i)
        if (file_.statements[i].refusal.isEmpty()) {
            current_ = int(i);
            return true;
        }
    // With no importable statement the message is the first statement's own refusal, or a plain
    // one when the file has no statement at all.
    problem_ = file_.statements.empty() ? QStringLiteral("O arquivo não tem lançamentos.")
                                        : file_.statements.front().refusal;
    return false;
}

int ImportSession::statementNumber() const
{
    // Counts importable statements up to and including current_, giving its 1-based position among
    // them; statements [ok, refused, ok] with current_ = 2 give 2.
    int n = 0;
    for (int i = 0; i <= current_ && i < int(file_.statements.size()); ++i)
        n += file_.statements[size_t(i)].refusal.isEmpty() ? 1 : 0;
    return n;
}

int ImportSession::statementCount() const
{
    // Counts only statements without a refusal, the "de %2" of heading.
    return int(std::count_if(file_.statements.begin(), file_.statements.end(),
                             [](const Statement& s) { return s.refusal.isEmpty(); }));
}

bool ImportSession::nextStatement()
{
    // Searches after current_ only; when none is left it answers false and changes nothing.
    for (size_t i = size_t(current_) + 1; i < file_.statements.size(); ++i)
        if (file_.statements[i].refusal.isEmpty()) {
            current_ = int(i);
            // Everything prepare built for the previous statement is dropped, so findAccount and
            // prepare must run again for this one.
            review_.reset();
            input_ = Matcher::Input();
            account_ = 0;
            storedBalance_ = 0;
            problem_.clear();
            return true;
        }
    return false;
}

void ImportSession::resolveAmount(int line, bool decimals)
{
    // Answers are kept in the statement's lines; prepare keys lines by their cents, so answers
    // given after prepare take effect only when prepare runs again.
    Statement& s = file_.statements[size_t(current_)];
    if (line < 0 || line >= int(s.lines.size()))
        return;
    Statement::Line& l = s.lines[size_t(line)];
    // A line that is no longer ambiguous is left alone, so a second answer to it changes nothing.
    if (!l.ambiguousAmount)
        return;
    // Without decimals the first reading stays; either way the flag is cleared.
    if (decimals)
        l.cents = l.alternativeCents;
    l.ambiguousAmount = false;
}

StatementAccount::Found ImportSession::findAccount()
{
    CandidateReader reader(db_);
    const Statement& s = statement();
    accounts_.clear();
    // Reading with account 0 and no lines gives just the user's accounts, for the choice list.
    const Matcher::Input none = reader.read(0, {});
    accounts_ = none.accounts;
    // 0 means no account known; otherwise the sources are tried in order: an account confirmed for
    // the bank's ids, the saved mapping's account, then the account recorded for the CSV header.
    int confirmed = 0;
    if (!s.accountId.isEmpty())
        confirmed = reader.confirmedAccount(s.bankId, s.branchId, s.accountId);
    else if (profileAccount_)
        confirmed = profileAccount_;
    else if (!file_.csvProfile.header.isEmpty())
        confirmed = reader.accountOfProfile(file_.csvProfile.header);
    StatementAccount::Found found = StatementAccount::find(statement(), accounts_, confirmed);
    // A CSV file names no account: the one last used with its mapping is only preselected.
    if (s.accountId.isEmpty() && confirmed) {
        found.account = 0;
        found.message = QStringLiteral(
            "O arquivo não informa a conta. Escolha a conta deste "
            "extrato:");
        // The preselected account's code is passed as text in newName while account stays 0, so
        // the user still has to choose.
        found.newName = QString::number(confirmed);
    }
    return found;
}

bool ImportSession::prepare(int account)
{
    // Set first, so source() and heading() name this account even when prepare answers false.
    account_ = account;
    Statement& s = file_.statements[size_t(current_)];
    // Keys come first because DuplicateCheck compares them with the keys of lines imported before.
    const QStringList keys = LineKey::keys(account, s.lines);
    CandidateReader reader(db_);
    QDate first, last;
    StatementDates::span(s.lines, &first, &last);
    std::vector<DuplicateCheck::Imported> imported;
    // Only lines imported within the statement's date span are read; when no line has a date,
    // classify gets an empty list.
    if (first.isValid())
        imported = reader.importedLines(account, first, last);
    const std::vector<DuplicateCheck::Result> duplicates =
        DuplicateCheck::classify(s.lines, keys, imported);
    // A non-empty message refuses the whole statement, and no review is built.
    const QString whole = DuplicateCheck::wholeFileMessage(s.lines, duplicates);
    if (!whole.isEmpty()) {
        problem_ = whole;
        return false;
    }
    if (s.movementCount() == 0) {
        problem_ = s.start.isValid() && s.end.isValid()
                       ? QStringLiteral("O arquivo não tem lançamentos no período de %1 a %2.")
                             .arg(s.start.toString(QStringLiteral("dd/MM/yyyy")),
                                  s.end.toString(QStringLiteral("dd/MM/yyyy")))
                       : QStringLiteral("O arquivo não tem lançamentos.");
        return false;
    }
    std::vector<Matcher::Line> lines;
    // Only movement lines not imported before go to the matcher; each carries its key so a
    // proposal can be traced back to its statement line.
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const Statement::Line& l = s.lines[i];
        if (l.lineClass == Statement::LineClass::Movement &&
            duplicates[i].verdict != DuplicateCheck::Verdict::AlreadyImported)
            lines.push_back({keys[qsizetype(i)], l.date, l.cents, l.text, l.trntype});
    }
    input_ = reader.read(account, std::move(lines));
    // accounts_ is refreshed from the matcher input, and heading() takes the account's name from
    // it.
    accounts_ = input_.accounts;
    // The opening date of the account is not among the matcher's values.
    const QVariant opened = db_.selectValue(
        QStringLiteral("select DATAABERTURA from BANCO where CD_BANCO = ?"), {account});
    // The mark changes the statement the review model receives; the matcher's lines were already
    // built above.
    if (opened.toDate().isValid())
        s.markBeforeOpening(opened.toDate());
    const std::vector<Matcher::Proposal> proposals = Matcher::match(input_);
    review_ = std::make_unique<ReviewModel>(s, keys, duplicates, input_, proposals);
    storedBalance_ = 0;
    // Without a dated bank balance storedBalance_ stays 0, and balanceLine returns nothing in that
    // case anyway.
    if (s.hasBalance && s.balanceDate.isValid())
        storedBalance_ = AccountBalance::read(db_, account, s.balanceDate).cents;
    problem_.clear();
    return true;
}

ImportApply::Source ImportSession::source() const
{
    ImportApply::Source src;
    src.fileName = QFileInfo(path_).fileName();
    // The digest is of the raw bytes, so it does not depend on the encoding chosen for reading.
    src.sha256 = StatementFile::digest(bytes_);
    src.format = file_.formatName;
    src.encoding = TextEncoding::name(file_.encoding);
    src.account = account_;
    // A pointer into file_: the Source is only usable while this session keeps the same file and
    // statement.
    src.statement = &statement();
    if (file_.format == StatementFile::Format::Csv) {
        src.csvProfile = file_.csvProfile;
        // A file without a header row keeps its mapping under its shape.
        src.csvProfile.header = SavedCsvMapping::keyOf(file_.csvProfile, file_.csvPreview);
    }
    return src;
}

QString ImportSession::heading() const
{
    const Statement& s = statement();
    QString account;
    // The name comes from accounts_; when account_ is not among them the name part stays empty.
    for (const Matcher::Account& a : accounts_)
        if (a.codigo == account_)
            account = a.nome.trimmed();
    QStringList ids;
    if (!s.branchId.isEmpty())
        ids << QStringLiteral("ag. ") + s.branchId;
    if (!s.accountId.isEmpty())
        ids << QStringLiteral("conta ") + s.accountId;
    // Branch "1234" and account "56789-0" append " (ag. 1234, conta 56789-0)" to the name.
    if (!ids.isEmpty())
        account += QStringLiteral(" (") + ids.join(QStringLiteral(", ")) + QLatin1Char(')');
    QString heading = QStringLiteral("Importar extrato — %1 — %2 (%3, %4)")
                          .arg(account, QFileInfo(path_).fileName(), file_.formatName,
                               TextEncoding::name(file_.encoding));
    // The "extrato n de m" suffix appears only when the file has more than one importable
    // statement.
    if (statementCount() > 1)
        heading +=
            QStringLiteral(" — extrato %1 de %2").arg(statementNumber()).arg(statementCount());
    return heading;
}

QString ImportSession::periodLine() const
{
    const Statement& s = statement();
    QStringList parts;
    if (s.start.isValid() && s.end.isValid())
        parts << QStringLiteral("Período %1 a %2")
                     .arg(s.start.toString(QStringLiteral("dd/MM/yyyy")),
                          s.end.toString(QStringLiteral("dd/MM/yyyy")));
    const int n = s.movementCount();
    // A statement with one movement and no period or balance gives just "1 linha".
    parts << (n == 1 ? QStringLiteral("1 linha") : QStringLiteral("%1 linhas").arg(n));
    if (s.hasBalance)
        parts << QStringLiteral("saldo informado pelo banco em %1: %2")
                     .arg(s.balanceDate.toString(QStringLiteral("dd/MM")),
                          Amounts::currency(s.balanceCents));
    return parts.join(QStringLiteral(" · "));
}

qint64 ImportSession::balanceEffect(const ReviewModel& review, const QDate& upTo)
{
    using Kind = Matcher::Kind;
    // Sums signed cents of ticked, non-ignored rows dated up to upTo, or of all dates when upTo is
    // invalid; rows of -5000 on the 3rd and +12000 on the 10th, with upTo the 9th, give -5000.
    qint64 sum = 0;
    for (int r = 0; r < review.rowCount(); ++r) {
        const ReviewModel::Row& row = review.row(r);
        if (!row.ticked || row.ignored || (upTo.isValid() && row.line.date > upTo))
            continue;
        // A link to an entry already settled on this account moves nothing; the other links
        // move the money the entry holds onto the account.
        if ((row.current.kind == Kind::LinkFee || row.current.kind == Kind::LinkTransfer))
            continue;
        sum += row.line.cents;
    }
    return sum;
}

QString ImportSession::balanceLine() const
{
    const Statement& s = statement();
    // Empty until prepare has built a review.
    if (!review_)
        return QString();
    if (!s.hasBalance)
        return QString();
    qint64 effect = balanceEffect(*review_, s.balanceDate);
    // A line linked to an entry settled by hand on this account is already in the balance.
    QHash<int, int> bankOf;
    // Entry code to its account, so a LinkManual row can be told to point at this account's own
    // entry.
    for (const Matcher::Entry& e : input_.entries)
        bankOf.insert(e.codigo, e.banco);
    for (int r = 0; r < review_->rowCount(); ++r) {
        const ReviewModel::Row& row = review_->row(r);
        // A LinkManual row to an entry on another account stays in the effect, since it still
        // moves money onto this one.
        if (row.ticked && !row.ignored && row.current.kind == Matcher::Kind::LinkManual &&
            bankOf.value(row.current.entry) == account_ &&
            (!s.balanceDate.isValid() || row.line.date <= s.balanceDate))
            effect -= row.line.cents;
    }
    // Stored 300000, effect 21055 and bank balance 321055 give after 321055 and diff 0, shown as
    // "igual ao do banco"; a positive diff means the bank shows more.
    const qint64 after = storedBalance_ + effect;
    const qint64 diff = s.balanceCents - after;
    return QStringLiteral("saldo da conta no Tesourim após aplicar: %1 %2")
        .arg(Amounts::currency(after),
             diff == 0
                 ? QStringLiteral("(igual ao do banco)")
                 : QStringLiteral("(diferença de %1 para o banco)").arg(Amounts::currency(diff)));
}
