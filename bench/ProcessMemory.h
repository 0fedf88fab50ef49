#pragma once
// The process's resident memory as the kernel counts it, for the benchmarks' memory figures.
#include <QByteArray>
#include <QFile>

namespace ProcessMemory {

// A line of /proc/self/status in megabytes: "VmRSS:" now, "VmHWM:" the peak since the start or
// since the last resetPeak().
inline double megabytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// The peak starts again from what the process holds now.
inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

}  // namespace ProcessMemory
