#pragma once
#include <QString>

#include <stdexcept>

// The program's settings file: a small Windows-style INI file kept in Desktop::dataFolder().
//
// It is read and written the way the Windows private-profile functions do it, one line at a time,
// so a file edited by hand keeps its comments, order, spacing and line endings:
//   - "[name]" opens a section and "key=value" holds a value; names match without regard to case
//     and the first matching section, then the first matching key in it, wins;
//   - blanks around names and values are ignored, and a value wholly enclosed in matching double
//     or single quotes is read without them;
//   - any other line (";" comments, garbage) is skipped on reading and kept on writing.
// The file is 8-bit text, read and written as Latin-1. Nothing is cached: every call opens the
// file, does its one read or write and closes it, so edits made by hand are seen at once.

// A settings value could not be stored. what() is UTF-8 text fit to show the user.
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const QString& message);
};

// The largest file taken for a settings file; the program's own never passes a few hundred
// bytes. A larger file is not read at all, so a huge file put in its place costs neither time
// nor memory.
constexpr qint64 kMaxIniFileSize = 4 * 1024 * 1024;

// Full path of the settings file: the data folder plus the executable's name with its last
// extension replaced by ".INI" ("tesourim" -> "tesourim.INI", "a.b.exe" -> "a.b.INI").
// When the file is taken over from a read-only program folder by this call (see
// Desktop::dataFilePath), `takenOverFrom` gets the path it was copied from.
QString ArquivoIni(QString* takenOverFrom = nullptr);

// The value of `key` in section `section`, or "" when the file, the section or the key is missing
// or the file cannot be read or is not a settings file (larger than kMaxIniFileSize).
QString LerIni(const QString& section, const QString& key);

// Stores `value` as the value of `key` in section `section`, creating the file, the section or the
// key as needed. Only the one line of that key changes; the file is replaced atomically. A value
// with blanks at either end, or that is itself enclosed in quotes, is written between double quotes
// so it reads back unchanged. Throws IniWriteError when the file cannot be written or when a name
// or the value cannot be represented in it (line breaks, characters outside Latin-1, a key holding
// '=' or starting with ';' or '['), or when the file in its place is not a settings file.
void GravarIni(const QString& section, const QString& key, const QString& value);

// Why the file in the settings file's place is not read as one (a folder, a file larger than
// kMaxIniFileSize), fit to show the user; empty when it is read (a missing file included).
QString iniFileProblem();
