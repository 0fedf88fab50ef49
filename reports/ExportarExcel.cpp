#include "reports/ExportarExcel.h"

#include "base/Desktop.h"
#include "base/Prompter.h"
#include "reports/WorkbookWriter.h"
#include "storage/RecordSet.h"

#include <QDir>
#include <QUrl>

void writeRecordSet(const RecordSet& set, WorkbookWriter& book)
{
    const auto& fields = set.fields();
    for (size_t i = 0; i < fields.size(); ++i)
        book.writeText(0, int(i), fields[i]->displayLabel());
    const int rows = set.recordCount();
    for (int r = 0; r < rows; ++r) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const Field& f = *fields[i];
            const QVariant v = set.valueAt(r, f);
            if (v.isNull() || !v.isValid())
                continue;
            switch (f.type()) {
                case Field::Type::Integer:
                case Field::Type::SmallInt:
                case Field::Type::Float: {
                    bool ok = false;
                    const double d = v.toDouble(&ok);
                    if (ok)
                        book.writeNumber(r + 1, int(i), d);
                    else
                        book.writeText(r + 1, int(i), v.toString().trimmed());
                    break;
                }
                case Field::Type::Date:
                    book.writeDate(r + 1, int(i), v.toDate());
                    break;
                case Field::Type::FixedText:
                case Field::Type::Text:
                    book.writeText(r + 1, int(i), v.toString().trimmed());
                    break;
            }
        }
    }
}

void ExportarExcel(RecordSet& set, const std::function<QString()>& chooseFile)
{
    if (set.editing() && !set.post())
        return;
    exportWorkbook([&set](WorkbookWriter& book) { writeRecordSet(set, book); }, chooseFile);
}

void exportWorkbook(const std::function<void(WorkbookWriter&)>& write,
                    const std::function<QString()>& chooseFile)
{
    const QString fileName = chooseFile ? chooseFile() : QString();
    if (fileName.isEmpty())
        return;

    Prompter& prompter = Prompter::instance();
    WorkbookWriter book(fileName);
    if (book.open()) {
        write(book);
        book.finish();
    }
    if (!book.errorText().isEmpty()) {
        prompter.notice(QStringLiteral("Não foi possível gravar a planilha \"%1\".\n%2")
                            .arg(QDir::toNativeSeparators(fileName), book.errorText()));
        return;
    }
    if (!Desktop::instance().openUrl(QUrl::fromLocalFile(fileName)))
        prompter.notice(QStringLiteral("A planilha foi gravada em \"%1\".")
                            .arg(QDir::toNativeSeparators(fileName)));
}
