#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <optional>

#include <cstdio>
#include <ftw.h>
#include <sys/stat.h>

// Sets an environment variable for as long as it lives (unset for std::nullopt), then puts the
// old value back.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, std::optional<QByteArray> value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvironmentValue()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

// A folder made by its bytes (a name that is not UTF-8, which Qt cannot remove), removed with
// everything in it when it goes.
class BytesFolder {
public:
    explicit BytesFolder(const QByteArray& path) : path_(path)
    {
        ok_ = ::mkdir(path.constData(), 0700) == 0;
    }
    ~BytesFolder()
    {
        ::nftw(
            path_.constData(),
            [](const char* name, const struct stat*, int, struct FTW*) { return ::remove(name); },
            16, FTW_DEPTH | FTW_PHYS);
    }
    BytesFolder(const BytesFolder&) = delete;
    BytesFolder& operator=(const BytesFolder&) = delete;
    bool made() const { return ok_; }
    const QByteArray& path() const { return path_; }

private:
    QByteArray path_;
    bool ok_ = false;
};
