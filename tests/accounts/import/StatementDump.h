/*
 * Loads fixture files from the source tree and renders a parsed StatementFile as newline-joined
 * text in a fixed order: refusal, format and encoding, file warnings, then for each statement its
 * account ids, period, balance, refusal, warnings, lines with their warnings, unreadable rows and
 * questions. Optional parts add a line only when present, so an expected dump lists exactly the
 * facts the reader produced.
 */
#pragma once
// A statement file written out as text, one fact a line, so that a test compares what a reader
// made of a fixture with what the fixture holds, line by line.
#include "accounts/import/StatementFile.h"

#include <QFile>
#include <QStringList>

namespace StatementDump {

inline QString fixturePath(const QString& name)
{
    // The macro is pasted in as a string literal, so the path points into the source directory
    // wherever the test binary runs.
    return QStringLiteral(TESOURIM_SOURCE_DIR "/tests/accounts/import/fixtures/") + name;
}

inline QByteArray fixture(const QString& name)
{
    QFile f(fixturePath(name));
    // A missing or unreadable file yields an empty array, the same as an empty file would.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline QString lineClass(Statement::LineClass c)
{
    // Every class other than Balance prints as "mov".
    return c == Statement::LineClass::Balance ? QStringLiteral("saldo") : QStringLiteral("mov");
}

inline QString dump(const StatementFile& f)
{
    QStringList out;
    if (!f.refusal.isEmpty())
        out << QStringLiteral("refused: ") + f.refusal;
    if (f.format != StatementFile::Format::None)
        out << QStringLiteral("format: %1, %2%3")
                   .arg(f.formatName, TextEncoding::name(f.encoding),
                        f.encodingSuspicious ? QStringLiteral(", suspicious") : QString());
    for (const QString& w : f.warnings)
        out << QStringLiteral("file warning: ") + w;
    for (const Statement& s : f.statements) {
        out << QStringLiteral("statement: bank=%1 branch=%2 account=%3 type=%4 currency=%5")
                   .arg(s.bankId, s.branchId, s.accountId, s.accountType, s.currency);
        out << QStringLiteral("period: %1 %2")
                   .arg(s.start.toString(Qt::ISODate), s.end.toString(Qt::ISODate));
        if (s.hasBalance)
            out << QStringLiteral("balance: %1 on %2")
                       .arg(s.balanceCents)
                       .arg(s.balanceDate.toString(Qt::ISODate));
        if (!s.refusal.isEmpty())
            out << QStringLiteral("statement refused: ") + s.refusal;
        for (const QString& w : s.warnings)
            out << QStringLiteral("warning: ") + w;
        for (const Statement::Line& l : s.lines) {
            out << QStringLiteral("line %1: %2 %3 [%4] %5 \"%6\" %7%8%9")
                       .arg(l.number)
                       .arg(l.date.toString(Qt::ISODate))
                       .arg(l.cents)
                       .arg(l.fitid, l.trntype, l.text, lineClass(l.lineClass),
                            l.future ? QStringLiteral(" future") : QString(),
                            l.ambiguousAmount ? QStringLiteral(" or %1").arg(l.alternativeCents)
                                              : QString());
            for (const QString& w : l.warnings)
                out << QStringLiteral("  - ") + w;
        }
        for (const Statement::Unreadable& u : s.unreadable)
            out << QStringLiteral("unreadable %1: %2 | %3").arg(u.number).arg(u.reason, u.raw);
        for (const Statement::Question& q : s.questions)
            out << QStringLiteral("question: %1 (%2)%3")
                       .arg(q.text, q.choices.join(QStringLiteral(" / ")),
                            q.samples.isEmpty()
                                ? QString()
                                : QStringLiteral(" e.g. ") + q.samples.join(QStringLiteral(" | ")));
    }
    // Entries are joined without a trailing newline.
    return out.join(QLatin1Char('\n'));
}

}  // namespace StatementDump
