#pragma once
#include "accounts/import/ImportApply.h"
#include "accounts/import/Matcher.h"
#include "accounts/import/ReviewModel.h"
#include "accounts/import/StatementAccount.h"
#include "accounts/import/StatementFile.h"

#include <QString>

#include <memory>
#include <vector>

class Database;

// One import of a bank file, from its bytes to the review, without windows: the file read (its
// format and encoding by content, the user's answers to the reader's questions), the account of
// its statement found from the bank's ids or chosen, the lines keyed and checked against the
// lines imported before, the candidates read and matched, and the review model the screen shows.
// "Aplicar" is ImportApply's; this class gives it the statement as the review saw it.
class ImportSession {
public:
    explicit ImportSession(Database& db) : db_(db) {}

    // Reads the file with `options` (the encoding, the answers given). Answers false when the
    // file is refused or has no statement to import; `problem()` says why.
    bool read(const QString& path, const StatementFile::Options& options);
    // Reads the file's bytes already in memory (tests, a file dropped again).
    bool readBytes(const QString& path, const QByteArray& bytes,
                   const StatementFile::Options& options);
    const StatementFile& file() const { return file_; }
    const Statement& statement() const { return file_.statements[size_t(current_)]; }
    const QString& problem() const { return problem_; }
    const StatementFile::Options& options() const { return options_; }
    // The questions the reader left for the user (an unanswered one stops the review).
    const std::vector<Statement::Question>& questions() const { return statement().questions; }

    // The user's answer to an ambiguous amount ("1.234"): read with decimals (R$ 1,23) or as
    // thousands (R$ 1.234,00).
    void resolveAmount(int line, bool decimals);

    // The statement's account as the bank's ids tell it (0 when the user must choose).
    StatementAccount::Found findAccount();
    // The user's accounts, to choose from.
    const std::vector<Matcher::Account>& accounts() const { return accounts_; }

    // Keys, duplicates, candidates and proposals for the account. Answers false when there is
    // nothing to review (every line imported before); `problem()` says so.
    bool prepare(int account);
    int account() const { return account_; }
    ReviewModel* review() const { return review_.get(); }
    const Matcher::Input& input() const { return input_; }
    ImportApply::Source source() const;

    // "Importar extrato — Itaú (ag. 1234, conta 56789-0) — extrato_dez.ofx (OFX 1.02,
    // Windows-1252)".
    QString heading() const;
    // "Período 01/12/2026 a 12/12/2026 · 41 linhas · saldo informado pelo banco em 12/12:
    // R$ 3.210,55".
    QString periodLine() const;
    // "saldo da conta no Tesourim após aplicar: R$ 3.210,55 (igual ao do banco)": the account's
    // balance at the bank's balance date, moved by the ticked lines up to that date.
    QString balanceLine() const;
    // The balance of the account at the bank's date as the database holds it now, in cents.
    qint64 storedBalance() const { return storedBalance_; }
    // What the ticked rows would move the account by up to the bank's balance date, in cents.
    static qint64 balanceEffect(const ReviewModel& review, const QDate& upTo);

private:
    Database& db_;
    QString path_;
    QByteArray bytes_;
    StatementFile::Options options_;
    StatementFile file_;
    int current_ = 0;
    QString problem_;
    std::vector<Matcher::Account> accounts_;
    int account_ = 0;
    Matcher::Input input_;
    std::unique_ptr<ReviewModel> review_;
    qint64 storedBalance_ = 0;
};
