#include "base/IniFile.h"

#include "base/Desktop.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringView>

namespace {

// One line of the file: its text and the terminator that followed it ("\n", "\r\n", or nothing
// for a last line that has none). Joining texts and terminators gives back the file exactly.
struct Line {
    QString text;
    QString end;
};

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QStringView name;
    QStringView value;
};

// Only ASCII blanks are trimmed; QChar::isSpace() would also take the Latin-1 no-break space
// (0xA0), which is data here.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\v' || u == u'\f';
}

QStringView trimBlanks(QStringView s)
{
    qsizetype start = 0;
    qsizetype end = s.size();
    while (start < end && isBlank(s[start]))
        ++start;
    while (end > start && isBlank(s[end - 1]))
        --end;
    return s.mid(start, end - start);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QList<Line> splitLines(const QString& content)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype newline = content.indexOf(u'\n', start);
        if (newline < 0) {
            lines.append({content.mid(start), QString()});
            break;
        }
        qsizetype textEnd = newline;
        if (textEnd > start && content[textEnd - 1] == u'\r')
            --textEnd;
        lines.append(
            {content.mid(start, textEnd - start), content.mid(textEnd, newline + 1 - textEnd)});
        start = newline + 1;
    }
    return lines;
}

// A file saved by a text editor as UTF-8 may start with a byte order mark, which read as Latin-1
// is these three characters. Returns its length at the start of the first line, or 0.
qsizetype bomLength(QStringView line, bool first)
{
    static const char16_t bom[] = {0xEF, 0xBB, 0xBF};
    return first && line.startsWith(QStringView(bom, 3)) ? 3 : 0;
}

ParsedLine parseLine(QStringView line, bool first)
{
    line = line.mid(bomLength(line, first));

    const QStringView t = trimBlanks(line);
    if (t.startsWith(u'[')) {
        // Like Windows, the name runs to the last ']'; a '[' without one is an ordinary line.
        const qsizetype close = t.lastIndexOf(u']');
        if (close > 0)
            return {LineKind::Section, trimBlanks(t.mid(1, close - 1)), {}};
    }
    if (t.startsWith(u';'))
        return {};
    const qsizetype equals = t.indexOf(u'=');
    if (equals < 0)
        return {};
    return {LineKind::Key, trimBlanks(t.left(equals)), trimBlanks(t.mid(equals + 1))};
}

// Where a key sits: the header of the first section with the wanted name, the first line of the
// key in it, and the last key line of that section (the header itself when it has none), after
// which a new key goes. -1 where not found.
struct KeyPosition {
    qsizetype section = -1;
    qsizetype key = -1;
    qsizetype lastKey = -1;
};

KeyPosition locate(const QList<Line>& lines, QStringView section, QStringView key)
{
    KeyPosition p;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine a = parseLine(lines[i].text, i == 0);
        if (a.kind == LineKind::Section) {
            if (p.section >= 0)
                break;  // the section found has ended; a later one of the same name is ignored
            if (sameName(a.name, section)) {
                p.section = i;
                p.lastKey = i;
            }
        } else if (a.kind == LineKind::Key && p.section >= 0) {
            p.lastKey = i;
            if (p.key < 0 && sameName(a.name, key))
                p.key = i;
        }
    }
    return p;
}

QStringView unquoted(QStringView value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// The text to write after "key=" so that reading gives `value` back: blanks at the ends and
// enclosing quotes would be stripped on reading, so such a value goes between double quotes.
QString storedValue(const QString& value)
{
    if (value.isEmpty())
        return value;
    if (isBlank(value.front()) || isBlank(value.back()) || unquoted(value).size() != value.size())
        return u'"' + value + u'"';
    return value;
}

bool outsideLatin1(QStringView s)
{
    for (QChar c : s) {
        if (c.unicode() > 0xFF)
            return true;
    }
    return false;
}

bool hasLineBreak(QStringView s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

[[noreturn]] void fail(const QString& file, const QString& reason = QString())
{
    QString msg = QStringLiteral("Não foi possível gravar o arquivo de configuração %1").arg(file);
    if (!reason.isEmpty())
        msg += QStringLiteral(": ") + reason;
    throw IniWriteError(msg);
}

// Reasons a name or value cannot be stored faithfully; empty when it can.
QString dataProblem(QStringView section, QStringView key, const QString& value)
{
    if (section.isEmpty())
        return QStringLiteral("nome de seção vazio");
    if (key.isEmpty())
        return QStringLiteral("nome de chave vazio");
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return QStringLiteral("quebra de linha em \"%1\"").arg(key);
    if (key.contains(u'=') || key.startsWith(u';') || key.startsWith(u'['))
        return QStringLiteral("nome de chave inválido \"%1\"").arg(key);
    if (outsideLatin1(section) || outsideLatin1(key) || outsideLatin1(value))
        return QStringLiteral("caracteres que o arquivo não comporta em \"%1\"").arg(key);
    return QString();
}

// Inserts `added` after line `after` (-1: at the start). A last line without a terminator gets
// one, and the last inserted line takes its place as the one without, so a file that did not
// end in a line break still does not.
void insertLines(QList<Line>& lines, qsizetype after, QStringList added, const QString& end)
{
    QString lastEnd = end;
    if (after >= 0 && lines[after].end.isEmpty()) {
        lines[after].end = end;
        lastEnd.clear();
    }
    for (qsizetype i = 0; i < added.size(); ++i) {
        const QString& f = i + 1 == added.size() ? lastEnd : end;
        lines.insert(after + 1 + i, Line{added[i], f});
    }
}

QString notASettingsFile()
{
    return QStringLiteral("não é um arquivo de configuração (maior que %1 MB)")
        .arg(kMaxIniFileSize / (1024 * 1024));
}

// Reads the whole file, refusing one larger than a settings file can be without reading more of
// it than that. False, with the reason, when it cannot be read or is too large.
bool readFile(const QString& path, QByteArray* bytes, QString* error = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Read one byte past the limit: a file that grows after a size check is caught as well.
    *bytes = file.read(kMaxIniFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (bytes->size() > kMaxIniFileSize) {
        bytes->clear();
        if (error)
            *error = notASettingsFile();
        return false;
    }
    return true;
}

}  // namespace

IniWriteError::IniWriteError(const QString& message) : std::runtime_error(message.toStdString())
{
}

QString ArquivoIni(QString* takenOverFrom)
{
    QString name = QFileInfo(Desktop::instance().executablePath()).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)  // a leading dot marks a hidden file, not an extension
        name.truncate(dot);
    return Desktop::instance().dataFilePath(name + QStringLiteral(".INI"), takenOverFrom);
}

QString LerIni(const QString& section, const QString& key)
{
    const QStringView s = trimBlanks(section);
    const QStringView c = trimBlanks(key);
    if (s.isEmpty() || c.isEmpty())
        return QString();

    QByteArray bytes;
    if (!readFile(ArquivoIni(), &bytes))
        return QString();

    const QList<Line> lines = splitLines(QString::fromLatin1(bytes.constData(), bytes.size()));
    const KeyPosition p = locate(lines, s, c);
    if (p.key < 0)
        return QString();
    return unquoted(parseLine(lines[p.key].text, p.key == 0).value).toString();
}

void GravarIni(const QString& section, const QString& key, const QString& value)
{
    const QString path = ArquivoIni();
    const QStringView s = trimBlanks(section);
    const QStringView c = trimBlanks(key);
    const QString problem = dataProblem(s, c, value);
    if (!problem.isEmpty())
        fail(path, problem);

    // The whole file is read back and rewritten; an existing file that cannot be read is left
    // alone rather than replaced by one holding only the new value.
    QByteArray original;
    const QFileInfo info(path);
    const bool existed = info.exists();
    if (existed) {
        if (info.isDir())
            fail(path, QStringLiteral("o caminho é uma pasta"));
        QString error;
        if (!readFile(path, &original, &error))
            fail(path, error);
    }

    QList<Line> lines = splitLines(QString::fromLatin1(original.constData(), original.size()));
    QString end = QStringLiteral("\n");
    for (const Line& l : lines) {
        if (!l.end.isEmpty()) {
            end = l.end;
            break;
        }
    }

    const KeyPosition p = locate(lines, s, c);
    const QString text = storedValue(value);
    if (p.key >= 0) {
        const QStringView originalName = parseLine(lines[p.key].text, p.key == 0).name;
        const QString bom = lines[p.key].text.left(bomLength(lines[p.key].text, p.key == 0));
        lines[p.key].text = bom + originalName.toString() + u'=' + text;
    } else if (p.section >= 0) {
        insertLines(lines, p.lastKey, {c.toString() + u'=' + text}, end);
    } else {
        insertLines(lines, lines.size() - 1,
                    {u'[' + s.toString() + u']', c.toString() + u'=' + text}, end);
    }

    QString content;
    for (const Line& l : lines)
        content += l.text + l.end;
    const QByteArray bytes = content.toLatin1();
    if (existed && bytes == original)
        return;  // already holds this value

    QSaveFile target(path);
    // A settings file that can be written in a folder that cannot is written in place.
    target.setDirectWriteFallback(true);
    if (!target.open(QIODevice::WriteOnly))
        fail(path, target.errorString());
    if (target.write(bytes) != bytes.size()) {
        const QString error = target.errorString();
        target.cancelWriting();
        fail(path, error);
    }
    if (!target.commit())
        fail(path, target.errorString());
}

QString iniFileProblem()
{
    const QString path = ArquivoIni();
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    if (info.isDir())
        return QStringLiteral("%1 é uma pasta, não um arquivo de configuração.").arg(path);
    if (info.size() > kMaxIniFileSize)
        return QStringLiteral("O arquivo %1 %2 e foi ignorado.").arg(path, notASettingsFile());
    return QString();
}
