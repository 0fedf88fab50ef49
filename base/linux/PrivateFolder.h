#pragma once
#include <QString>
#include <QStringList>

// Folders only this user can reach: a real directory (not a symbolic link) owned by the user,
// with no rights for group and others. A predictable name in a shared folder is safe only when
// it passes this test, since another user may have made it first.
namespace PrivateFolder {

// True when `path` is such a folder already.
bool isPrivate(const QString& path);

// Makes `path` (and its parents) when missing, then answers isPrivate().
bool make(const QString& path);

// The first candidate that is, or can be made, a private folder; empty when none.
QString firstOf(const QStringList& candidates);

}  // namespace PrivateFolder
