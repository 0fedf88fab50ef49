#pragma once
#include <QByteArray>
#include <QString>

// Paths as the system gives them: bytes, which need not be UTF-8 text. Qt takes every path as
// text and turns it into bytes as UTF-8, so a folder whose name is not UTF-8 (a "Finanças" named
// in Latin-1) cannot be named through it: its name decodes to other bytes and the folder is lost.
// Such a folder is held open for the life of the process and named through its descriptor
// ("/proc/self/fd/N/"), which every file call of Qt's and the system's follows to the folder.
// The database engine is the exception: it resolves that name back to the folder's own bytes and
// cannot take them (see isText).
namespace SystemPath {

// Whether `bytes` read as UTF-8 give the same bytes back: a path Qt can name as it is.
bool isText(const QByteArray& bytes);

// A path for `bytes` that file calls follow to the same file or folder: the bytes decoded when
// they are text; otherwise the nearest folder of the path whose own name is not text, held open
// and named through its descriptor, followed by the rest.
QString usable(const QByteArray& bytes);

// The bytes the system knows `path` by: the reverse of usable(); other paths as Qt encodes them.
QByteArray bytes(const QString& path);

// The path as a person reads it: its system bytes, with bytes that are not UTF-8 read as Latin-1.
QString shown(const QString& path);

// The full path of the running executable, from the system's own link.
QString executable();

}  // namespace SystemPath
