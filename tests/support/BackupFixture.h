#pragma once
#include "ScriptedPrompter.h"
#include "TempDatabase.h"

#include "maintenance/Backup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <ostream>
#include <utility>
#include <vector>
#include <zip.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// A program folder with a delivered database, its backup folder and a scripted prompter.
// Backup messages that tell a success name the file after the text.
class BackupFixture : public ::testing::Test {
protected:
    TempDatabase db;
    ScriptedPrompter prompter;
    const QString folder = db.folder() + QLatin1Char('/');
    Backup backup{db.path(), folder + QStringLiteral("backup/")};

    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

    // Writes an archive with the given entries, in order, through libzip.
    static void writeZip(const QString& path,
                         const std::vector<std::pair<QString, QByteArray>>& entries)
    {
        int code = 0;
        zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(za, nullptr);
        for (const auto& [name, data] : entries) {
            zip_source_t* s = zip_source_buffer(za, data.constData(), data.size(), 0);
            ASSERT_GE(zip_file_add(za, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8), 0);
        }
        ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
    }

    // What a standard ZIP tool says about an archive.
    static QString unzip(const QStringList& args, int* exitCode = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral("unzip"), args);
        p.waitForFinished(60000);
        if (exitCode)
            *exitCode = p.exitCode();
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    static QByteArray unzipped(const QString& archive, const QString& entry)
    {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
        p.waitForFinished(60000);
        return p.readAllStandardOutput();
    }

    // The names in the program folder, hidden ones included, besides the backup folder.
    QStringList folderContents() const
    {
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("backup"));
        return names;
    }

    int suppliers() const
    {
        return db.scalar(QStringLiteral("select count(*) from FORNECEDOR")).toInt();
    }
    void addSupplier(int code)
    {
        db.exec(
            {QStringLiteral("insert into FORNECEDOR (CODIGO, NOME) values (%1, 'Fornecedor %1')")
                 .arg(code)});
    }
};
