#pragma once
#include <QDate>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QXmlStreamReader>

// The first sheet of a workbook file as a spreadsheet reads it: every cell with its kind (number,
// text), its value, and whether its format shows a date. Read with the archive tool, so the
// workbook is checked as a file, not through the code that wrote it.
class XlsxSheet {
public:
    struct Cell {
        enum Kind { Number, Text } kind = Text;
        QString text;
        double number = 0;
        bool dateFormat = false;
        // The number format the cell is shown in ("General" when none).
        QString numberFormat;
        QDate date() const { return QDate(1899, 12, 30).addDays(qint64(number)); }
    };

    explicit XlsxSheet(const QString& file)
    {
        const QStringList styleFormats = formatsOfStyles(part(file, "xl/styles.xml"));
        sheetName = firstSheetName(part(file, "xl/workbook.xml"));
        const QStringList shared = sharedStrings(part(file, "xl/sharedStrings.xml"));
        QXmlStreamReader xml(part(file, "xl/worksheets/sheet1.xml"));
        QString ref, type, style;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"row")
                rows = qMax(rows, xml.attributes().value("r").toInt());
            if (xml.name() == u"c") {
                ref = xml.attributes().value("r").toString();
                type = xml.attributes().value("t").toString();
                style = xml.attributes().value("s").toString();
            } else if (xml.name() == u"v" || xml.name() == u"t") {
                const QString v = xml.readElementText();
                Cell c;
                if (type == u"s") {
                    c.text = shared.value(v.toInt());
                } else if (type == u"inlineStr" || type == u"str") {
                    c.text = v;
                } else {
                    c.kind = Cell::Number;
                    c.number = v.toDouble();
                    c.text = v;
                    c.numberFormat = styleFormats.value(style.toInt(), QStringLiteral("General"));
                    c.dateFormat = c.numberFormat == u"14" ||
                                   (c.numberFormat.contains(u'd') && c.numberFormat.contains(u'y'));
                }
                cells.insert(ref, c);
            }
        }
        ok = !cells.isEmpty() || rows == 0;
    }

    // A cell by its reference ("A1"); an empty text cell when absent.
    Cell at(const QString& ref) const { return cells.value(ref); }
    bool has(const QString& ref) const { return cells.contains(ref); }
    static QString ref(int row, int column)
    {
        return QString(QChar(u'A' + column - 1)) + QString::number(row);
    }

    QHash<QString, Cell> cells;
    QString sheetName;
    int rows = 0;
    bool ok = false;

private:
    static QByteArray part(const QString& file, const char* name)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), file, QString::fromLatin1(name)});
        unzip.waitForFinished(30000);
        return unzip.readAllStandardOutput();
    }
    static QStringList sharedStrings(const QByteArray& data)
    {
        QStringList out;
        QXmlStreamReader xml(data);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"t")
                out << xml.readElementText();
        return out;
    }
    static QString firstSheetName(const QByteArray& data)
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet")
                return xml.attributes().value("name").toString();
        return QString();
    }
    // The number format of each cell format, by index: its code, or its built-in number.
    static QStringList formatsOfStyles(const QByteArray& data)
    {
        QHash<QString, QString> formats;  // numFmtId -> code
        QStringList out;
        QXmlStreamReader xml(data);
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"cellXfs")
                inCellXfs = false;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"numFmt")
                formats.insert(xml.attributes().value("numFmtId").toString(),
                               xml.attributes().value("formatCode").toString());
            else if (xml.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && xml.name() == u"xf") {
                const QString id = xml.attributes().value("numFmtId").toString();
                out << (id == u"0" ? QStringLiteral("General") : formats.value(id, id));
            }
        }
        return out;
    }
};
