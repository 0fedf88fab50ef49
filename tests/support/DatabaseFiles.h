#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Database files made for a test through the real engine: the delivered database with changes,
// an empty one, another program's, one marked read-only, and the statements a hostile file holds.
namespace DatabaseFiles {

// Creates a database at `path` (an empty one when `delivered` is false, the program's delivered
// one otherwise) and runs `statements` on it, committed.
void make(const QString& path, bool delivered, const QStringList& statements = {});

// Runs `statements` on the database at `path`, on a connection of its own, and commits them.
void run(const QString& path, const QStringList& statements);

// Marks the database at `path` read-only, as "gfix -mode read_only" does.
void markReadOnly(const QString& path);

// A trigger that runs at every connection and never ends.
QString endlessConnectTrigger();

// A statement that runs until the engine is told to cancel it, on the attachment `handle`.
void runUntilCancelled(unsigned handle);

QByteArray bytes(const QString& path);

}  // namespace DatabaseFiles
