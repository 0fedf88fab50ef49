/*
 * Reads a bank file's bytes into statements. read() refuses oversized input, then sniff() picks
 * the format from the first 4 KB or refuses it. TextEncoding then decodes the whole content, and
 * the text goes to CsvReader or OfxReader. Their results are copied into the returned
 * StatementFile. readFile() opens a path and passes read() at most one byte past the limit, and
 * digest() hashes the raw bytes apart from any parsing.
 */
#include "accounts/import/StatementFile.h"

#include "accounts/import/CsvReader.h"
#include "accounts/import/OfxReader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kExportHint = QStringLiteral(
    "No internet banking, exporte o extrato em OFX (às vezes chamado 'Money' ou 'Quicken') ou "
    "CSV.");

}  // namespace

QString StatementFile::tooLargeMessage(qint64 size)
{
    // The size is rounded to whole megabytes: 25,000,000 bytes is about 23.8 MB and shows as 24.
    return QStringLiteral(
               "O arquivo tem %1 MB; um extrato costuma ter poucos KB. Confira se é o arquivo "
               "certo.")
        .arg(qRound64(double(size) / (1024.0 * 1024.0)));
}

StatementFile::Format StatementFile::sniff(const QByteArray& bytes, QString* refusal)
{
    QByteArray head = bytes.left(4096);
    // The UTF-8 mark is dropped so the signature checks see the first real byte. A UTF-16 head is
    // decoded and re-encoded as UTF-8 so its ASCII markers can be found.
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        head = TextEncoding::decode(head).text.toUtf8();  // sniffed as text
    const QByteArray start = head.trimmed();
    // A head of blanks alone counts as empty.
    if (start.isEmpty()) {
        *refusal = QStringLiteral("O arquivo está vazio.");
        return Format::None;
    }
    if (head.startsWith("%PDF")) {
        *refusal = QStringLiteral("Este arquivo é um PDF. ") + kExportHint;
        return Format::None;
    }
    if (head.startsWith("PK\x03\x04")) {
        *refusal = QStringLiteral(
            "Este arquivo é uma planilha ou um arquivo compactado. No internet banking, exporte "
            "em CSV ou OFX.");
        return Format::None;
    }
    if (head.startsWith("\x89PNG") || head.startsWith("\xFF\xD8\xFF") ||
        head.startsWith("GIF87a") || head.startsWith("GIF89a") ||
        (head.startsWith("BM") && head.size() > 14 && head.mid(6, 4) == QByteArray(4, '\0')) ||
        head.startsWith("II*\x00") || head.startsWith("MM\x00*") ||
        (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")) {
        *refusal = QStringLiteral("Este arquivo é uma imagem. ") + kExportHint;
        return Format::None;
    }
    // Upper-cased so that markers match in any case, such as "<?xml".
    const QByteArray upper = head.toUpper();
    // Checked before the OFX 1.x markers, since an OFX 2.x head can also hold "<OFX>".
    if (upper.contains("<?XML") && upper.contains("<?OFX"))
        return Format::Ofx2;
    if (upper.contains("<OFC>"))
        return Format::Ofc;
    if (upper.contains("OFXHEADER:") || upper.contains("<OFX>"))
        return Format::Ofx1;
    return Format::Csv;
}

StatementFile StatementFile::read(const QByteArray& bytes, const Options& options)
{
    StatementFile f;
    if (bytes.size() > kMaximumSize) {
        f.refusal = tooLargeMessage(bytes.size());
        return f;
    }
    f.format = sniff(bytes, &f.refusal);
    if (f.format == Format::None)
        return f;
    // A CSV file left on automatic uses the encoding saved in its CSV profile. Otherwise
    // options.encoding applies, which OFX formats always use.
    const TextEncoding::Choice choice =
        f.format == Format::Csv && options.encoding == TextEncoding::Choice::Automatic
            ? options.csv.encoding
            : options.encoding;
    const TextEncoding::Decoded decoded = TextEncoding::decode(bytes, choice);
    f.encoding = decoded.used;
    f.encodingSuspicious = decoded.suspicious;

    if (f.format == Format::Csv) {
        f.formatName = QStringLiteral("CSV");
        CsvReader::Result r = CsvReader::read(decoded.text, options.csv, options.today);
        f.openings = r.statement.openings;
        f.csvProfile = r.profile;
        // The returned profile carries the encoding choice used here.
        f.csvProfile.encoding = choice;
        f.csvHeaderRecord = r.headerRecord;
        // At most 50 records are kept for the preview.
        for (size_t i = 0; i < r.records.size() && i < 50; ++i)
            f.csvPreview.push_back(r.records[i].cells);
        f.statements.push_back(std::move(r.statement));
        return f;
    }
    OfxReader::Options o;
    o.today = options.today;
    o.debitsAreOutflows = options.debitsAreOutflows;
    OfxReader::Result r = OfxReader::read(decoded.text, o);
    f.formatName = r.version;
    // The OFX reader may refuse on its own. Its refusal and warnings are passed on with whatever
    // it read.
    f.refusal = r.refusal;
    f.warnings = r.warnings;
    f.openings = r.openings;
    f.cardLinesSkipped = r.cardLinesSkipped;
    f.statements = std::move(r.statements);
    return f;
}

StatementFile StatementFile::readFile(const QString& path, const Options& options)
{
    StatementFile f;
    const QFileInfo info(path);
    // A path that does not exist skips the size check and fails at open(), whose error text goes
    // into the message.
    if (info.exists() && info.size() > kMaximumSize) {
        f.refusal = tooLargeMessage(info.size());
        return f;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        f.refusal = QStringLiteral("Não foi possível abrir o arquivo: %1.").arg(file.errorString());
        return f;
    }
    // Reading one byte past the limit lets read() still refuse a file that grew after the size
    // check, without loading the rest of it.
    return read(file.read(kMaximumSize + 1), options);
}

QString StatementFile::digest(const QByteArray& bytes)
{
    // Gives 64 hexadecimal characters computed on the raw bytes, so identical files give identical
    // digests whatever their encoding.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
