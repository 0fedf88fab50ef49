/*
 * Lists the plain and hidden files, not folders, of a folder.
 */
#pragma once
#include <QDir>
#include <QString>
#include <QStringList>

inline QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}
