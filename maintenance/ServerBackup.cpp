/*
 * Takes a Firebird backup through the server's service manager and copies the returned stream into
 * a local descriptor. split() turns the database name into the service address and the server
 * path. addText() builds the parameter blocks for attaching and for starting the backup. The query
 * loop in stream() pulls chunks until the server reports no more, writing each one with
 * writeAll(). Attachment detaches on every exit, including the throws from fail().
 */
#include "maintenance/ServerBackup.h"

#include "maintenance/FailureText.h"
#include "storage/Database.h"
#include "storage/ServerWatch.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <ibase.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// "host/port:path" as the service manager's address and the path on the server.
void split(const QString& databaseName, QByteArray* service, QByteArray* path)
{
    // Example: "srv/3050:/data/base.fdb" gives the service "srv/3050:service_mgr" and the path
    // "/data/base.fdb"; only the first colon splits, so a Windows drive colon stays in the path.
    const QString name = databaseName.trimmed();
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    *service = name.left(colon).toLocal8Bit() + ":service_mgr";
    *path = name.mid(colon + 1).toLocal8Bit();
}

// Each item is its tag, then its length in one byte or, when `wide`, in two bytes with the low
// byte first, then the text; a wide 300-byte text gives the length bytes 0x2c, 0x01.
void addText(QByteArray& block, char item, const QByteArray& text, bool wide)
{
    block.append(item);
    if (wide) {
        block.append(char(text.size() & 0xff));
        block.append(char((text.size() >> 8) & 0xff));
    } else {
        block.append(char(text.size()));
    }
    block.append(text);
}

// Loops over partial writes and retries an interrupted one; answers false on an error or when
// nothing was written.
bool writeAll(int fd, const char* data, qsizetype length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, size_t(length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= n;
    }
    return true;
}

// Detaches from the service manager however the backup ends.
struct Attachment {
    isc_svc_handle handle = 0;
    ~Attachment()
    {
        if (handle) {
            ISC_STATUS_ARRAY status{};
            isc_service_detach(status, &handle);
        }
    }
};

}  // namespace

bool ServerBackup::isServer(const QString& databaseName)
{
    return ServerWatch::isRemote(databaseName);
}

QString ServerBackup::entryName(const QString& databaseName)
{
    // Example: "srv:C:\Dados\base.fdb" becomes "C:\Dados\base.fdb", then "\Dados\base.fdb", then
    // "/Dados/base.fdb", and is answered as "Dados/base.fdb.fbk".
    QString path = databaseName.trimmed();
    path = path.mid(path.indexOf(QLatin1Char(':')) + 1);
    // A Windows server's path: no drive letter, "/" between folders.
    if (path.size() >= 2 && path[1] == QLatin1Char(':'))
        path.remove(0, 2);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path + QStringLiteral(".fbk");
}

void ServerBackup::stream(const QString& databaseName, int fd, const std::function<bool()>& stop)
{
    QByteArray service, path;
    split(databaseName, &service, &path);
    const QString what = databaseName.trimmed();

    QByteArray spb;
    spb.append(char(isc_spb_version));
    spb.append(char(isc_spb_current_version));
    addText(spb, isc_spb_user_name, QByteArray(Database::kUser).toUpper(), false);
    addText(spb, isc_spb_password, QByteArray(Database::kPassword), false);
    ISC_STATUS_ARRAY status{};
    // Declared before the attach, so its destructor detaches on every later failure.
    Attachment svc;
    if (isc_service_attach(status, ushort(service.size()), service.constData(), &svc.handle,
                           ushort(spb.size()), spb.constData()))
        fail(QStringLiteral("O servidor não permitiu a cópia de segurança de %1: %2")
                 .arg(what, FailureText::engine(status)));

    QByteArray request;
    request.append(char(isc_action_svc_backup));
    addText(request, isc_spb_dbname, path, true);
    // "stdout": the backup comes back through the service manager instead of a file there.
    addText(request, isc_spb_bkp_file, QByteArrayLiteral("stdout"), true);
    if (isc_service_start(status, &svc.handle, nullptr, ushort(request.size()),
                          request.constData()))
        fail(QStringLiteral("O servidor não permitiu a cópia de segurança de %1: %2")
                 .arg(what, FailureText::engine(status)));

    // Each query waits at most a second for data, so that a request to stop is heard.
    const char send[] = {char(isc_info_svc_timeout), 4, 0, 1, 0, 0, 0};
    const char receive[] = {char(isc_info_svc_to_eof)};
    QByteArray buffer(0xfff0, Qt::Uninitialized);
    for (;;) {
        // Checked before each query, so a stop waits at most for the query in flight.
        if (stop && stop())
            fail(QStringLiteral("A cópia de segurança de %1 foi interrompida.").arg(what));
        if (isc_service_query(status, &svc.handle, nullptr, ushort(sizeof send), send,
                              ushort(sizeof receive), receive, ushort(buffer.size()),
                              buffer.data()))
            fail(QStringLiteral("O servidor interrompeu a cópia de segurança de %1: %2")
                     .arg(what, FailureText::engine(status)));
        const char* p = buffer.constData();
        const char* end = p + buffer.size();
        // Each reply starts with the to-eof tag and a two-byte length, followed by that many bytes
        // of backup data.
        if (*p != char(isc_info_svc_to_eof))
            fail(
                QStringLiteral("O servidor deu uma resposta inesperada na cópia de %1.").arg(what));
        const int length = int(isc_vax_integer(p + 1, 2));
        // The data and at least one byte after them must fit in the buffer, since the flags that
        // follow are read next.
        if (p + 3 + length >= end)
            fail(
                QStringLiteral("O servidor deu uma resposta inesperada na cópia de %1.").arg(what));
        if (length > 0 && !writeAll(fd, p + 3, length))
            fail(QStringLiteral("Não foi possível gravar a cópia de %1: %2")
                     .arg(what, FailureText::system(errno)));
        // After the data: whether more is to come.
        bool more = length > 0;
        // These flags mean that more output may follow; only a reply with no data and none of them
        // ends the loop.
        for (const char* q = p + 3 + length; q < end && *q != char(isc_info_end); ++q) {
            if (*q == char(isc_info_data_not_ready) || *q == char(isc_info_svc_timeout) ||
                *q == char(isc_info_truncated))
                more = true;
        }
        if (!more)
            break;
    }
}
