/*
 * Turns system error numbers, libzip codes and Firebird status vectors into short Portuguese texts
 * for the error box. zip() and engine() both find the system cause through system() and add it in
 * parentheses to the texts about files, reads and writes. A zero system number or ZIP_ER_OK gives
 * an empty text. A code with no text of its own is shown by its number.
 */
#include "maintenance/FailureText.h"

#include <QList>

#include <algorithm>

#include <cerrno>
#include <ibase.h>
#include <zip.h>

namespace FailureText {

// Zero means no system cause, which lets zip() and engine() leave out the parentheses. Unknown
// numbers come back with the number in them.
QString system(int code)
{
    switch (code) {
        case 0:
            return QString();
        case ENOENT:
            return QStringLiteral("o arquivo ou a pasta não existe");
        case EACCES:
        case EPERM:
            return QStringLiteral("o sistema negou a permissão de acesso");
        case ENOSPC:
            return QStringLiteral("não há espaço livre no disco");
        case EDQUOT:
            return QStringLiteral("a cota de disco do usuário acabou");
        case EROFS:
            return QStringLiteral("o disco só permite leitura");
        case EIO:
            return QStringLiteral("erro de leitura ou gravação no disco");
        case ENAMETOOLONG:
            return QStringLiteral("o nome do arquivo é longo demais");
        case EISDIR:
            return QStringLiteral("o nome é de uma pasta, não de um arquivo");
        case ENOTDIR:
            return QStringLiteral("um dos nomes do caminho não é uma pasta");
        case EEXIST:
            return QStringLiteral("já existe um arquivo com esse nome");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("há arquivos abertos demais");
        case ENOMEM:
            return QStringLiteral("falta memória");
        case EFBIG:
            return QStringLiteral("o arquivo é grande demais para esse disco");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("o arquivo está em uso");
        case ELOOP:
            return QStringLiteral("o caminho dá voltas em ligações simbólicas");
        case EXDEV:
            return QStringLiteral("os arquivos estão em discos diferentes");
        case ECANCELED:
            return QStringLiteral("a operação foi interrompida");
        case EOPNOTSUPP:
        case EINVAL:
            return QStringLiteral("o sistema de arquivos não permite essa operação");
        default:
            return QStringLiteral("erro %1 do sistema").arg(code);
    }
}

// `systemCode` only adds a cause to the open, rename, read, write and remove failures.
// ZIP_ER_WRITE with ENOSPC gives "falha ao gravar (não há espaço livre no disco)".
QString zip(int code, int systemCode)
{
    const QString cause = system(systemCode);
    auto withCause = [&cause](const QString& text) {
        return cause.isEmpty() ? text : text + QStringLiteral(" (") + cause + QLatin1Char(')');
    };
    switch (code) {
        case ZIP_ER_OK:
            return QString();
        case ZIP_ER_MULTIDISK:
            return QStringLiteral("arquivos ZIP divididos em vários volumes não são aceitos");
        case ZIP_ER_RENAME:
            return withCause(QStringLiteral("não foi possível dar o nome final ao arquivo"));
        case ZIP_ER_CLOSE:
        case ZIP_ER_WRITE:
            return withCause(QStringLiteral("falha ao gravar"));
        case ZIP_ER_SEEK:
        case ZIP_ER_TELL:
        case ZIP_ER_READ:
            return withCause(QStringLiteral("falha ao ler"));
        case ZIP_ER_CRC:
            return QStringLiteral("a soma de verificação não confere: os dados estão danificados");
        case ZIP_ER_NOENT:
            return QStringLiteral("o arquivo não existe");
        case ZIP_ER_EXISTS:
            return QStringLiteral("o arquivo já existe");
        case ZIP_ER_OPEN:
        case ZIP_ER_TMPOPEN:
            return withCause(QStringLiteral("não foi possível abrir o arquivo"));
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
            return QStringLiteral("os dados comprimidos estão danificados");
        case ZIP_ER_MEMORY:
            return QStringLiteral("falta memória");
        case ZIP_ER_COMPNOTSUPP:
            return QStringLiteral("o método de compressão não é aceito");
        case ZIP_ER_EOF:
            return QStringLiteral("o arquivo termina antes do fim dos dados: está incompleto");
        case ZIP_ER_NOZIP:
            return QStringLiteral("não é um arquivo ZIP");
        case ZIP_ER_INCONS:
            return QStringLiteral("o índice do arquivo ZIP está inconsistente: está danificado");
        case ZIP_ER_REMOVE:
            return withCause(QStringLiteral("não foi possível apagar o arquivo"));
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
            return QStringLiteral("o conteúdo está protegido por senha (criptografado)");
        case ZIP_ER_CANCELLED:
            return QStringLiteral("a operação foi interrompida");
        default:
            return QStringLiteral("erro %1 da biblioteca ZIP").arg(code);
    }
}

// Walks the vector as pairs of kind and value, keeping each error code with its number arguments
// and the first system error. It answers the first file-level failure, then the first code with a
// known text, then the system cause alone, then the first code's number.
QString engine(const intptr_t* status)
{
    // The codes of the vector in order, with the numbers and system error that follow each.
    struct Code {
        ISC_STATUS code;
        QList<ISC_STATUS> numbers;
    };
    QList<Code> codes;
    int systemCode = 0;
    // A null vector skips the walk, leaving no codes, and answers "erro do Firebird".
    for (const ISC_STATUS* p = status; p && *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        switch (kind) {
            case isc_arg_gds:
                // Stored in vector order, so the first known code in the vector decides the text
                // below.
                codes.append(Code{*p++, {}});
                break;
            case isc_arg_number:
                // Numbers belong to the code before them. A number that comes before any code is
                // dropped.
                if (!codes.isEmpty())
                    codes.last().numbers.append(*p);
                ++p;
                break;
            case isc_arg_unix:
                // Only the first system error is kept as the cause.
                if (!systemCode)
                    systemCode = int(*p);
                ++p;
                break;
            case isc_arg_cstring:
                // A counted string carries both a length and a pointer, so it takes two values.
                p += 2;
                break;
            default:  // strings, interpreted texts, SQL states, warnings: one value each
                ++p;
                break;
        }
    }
    const QString cause = system(systemCode);
    const auto withCause = [&cause](const QString& text) {
        return cause.isEmpty() ? text : text + QStringLiteral(" (") + cause + QLatin1Char(')');
    };
    const auto has = [&codes](ISC_STATUS code) {
        return std::any_of(codes.begin(), codes.end(),
                           [code](const Code& c) { return c.code == code; });
    };
    // The most telling code first: what failed on the file before the generic input/output error.
    if (has(isc_io_open_err))
        return withCause(QStringLiteral("não foi possível abrir o arquivo"));
    if (has(isc_io_create_err))
        return withCause(QStringLiteral("não foi possível criar o arquivo"));
    if (has(isc_io_read_err))
        return withCause(QStringLiteral("erro de leitura do arquivo"));
    // A file error was not named above, so the first code in vector order that has a text here
    // wins.
    for (const Code& c : codes) {
        switch (c.code) {
            case isc_wrong_ods:
                // The four numbers fill the two version pairs in the order given. The arguments
                // 13, 0, 12, 0 give "estrutura em disco 13.0; esta versão abre a 12.0".
                if (c.numbers.size() >= 4)
                    return QStringLiteral(
                               "a base foi gravada por uma versão do Firebird que este "
                               "computador não abre (estrutura em disco %1.%2; esta versão "
                               "abre a %3.%4)")
                        .arg(c.numbers[0])
                        .arg(c.numbers[1])
                        .arg(c.numbers[2])
                        .arg(c.numbers[3]);
                return QStringLiteral(
                    "a base foi gravada por uma versão do Firebird que este computador não abre");
            case isc_bad_db_format:
                return QStringLiteral("o arquivo não é uma base de dados do Firebird");
            case isc_db_corrupt:
                return QStringLiteral("a base de dados está danificada");
            case isc_io_error:
            case isc_sys_request:
                return withCause(QStringLiteral("erro de leitura ou gravação do arquivo"));
            case isc_login:
            case isc_login_error:
                return QStringLiteral("o servidor recusou o usuário e a senha do programa");
            case isc_no_priv:
                return QStringLiteral("o servidor negou a permissão para essa operação");
            case isc_network_error:
            case isc_net_read_err:
            case isc_lost_db_connection:
                return QStringLiteral("a comunicação com o servidor falhou");
            case isc_unavailable:
                return QStringLiteral("o serviço do Firebird não está disponível");
            case isc_shutdown:
            case isc_att_shutdown:
                return QStringLiteral("a base de dados está desligada para manutenção");
            case isc_lock_timeout:
                return QStringLiteral("a base de dados está em uso por outro programa");
            case isc_read_only_database:
                return QStringLiteral("a base de dados está marcada como somente leitura");
            case isc_cancelled:
                return QStringLiteral("a operação foi interrompida");
            case isc_virmemexh:
                return QStringLiteral("falta memória");
            default:
                break;
        }
    }
    // No code was recognized, so the system cause stands alone.
    if (!cause.isEmpty())
        return cause;
    return codes.isEmpty() ? QStringLiteral("erro do Firebird")
                           : QStringLiteral("erro %1 do Firebird").arg(codes.first().code);
}

}  // namespace FailureText
