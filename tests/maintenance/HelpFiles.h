#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QString read(const QUrl& file)
{
    QFile f(file.toLocalFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The user's cache folder, where pages are copied for the system's browser, kept apart.
class CacheFolder {
public:
    CacheFolder() : old_(qgetenv("XDG_CACHE_HOME"))
    {
        qputenv("XDG_CACHE_HOME", dir_.path().toUtf8());
    }
    ~CacheFolder() { qputenv("XDG_CACHE_HOME", old_); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

}  // namespace
