#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh delivered database in a temporary program folder, made through the real engine.
class TempDatabase {
public:
    // `upToDate`: also run the bootstrap, as a first start would.
    explicit TempDatabase(bool upToDate = true);
    ~TempDatabase();

    QString folder() const { return dir_.path(); }
    QString path() const { return dir_.path() + QStringLiteral("/DIVIDAS.GDB"); }

    // Runs statements on a short-lived connection of its own and commits them.
    void exec(const QStringList& statements) const;
    // First column of the first row of a query, on a connection of its own.
    QVariant scalar(const QString& query) const;

private:
    QTemporaryDir dir_;
};

// The Firebird server the test run started, as "host:" prefix; empty when none is reachable.
QString testServerPrefix();
// A folder the server can write to, for databases used through it.
QString testServerFolder();
// A new file name in that folder, "<stem>-<unique>.fdb", for a database of one test.
QString newTestServerFile(const QString& stem = QStringLiteral("tesourim"));
