#include "base/IniFile.h"

#include "base/Desktop.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringView>

namespace {

// One line of the file: its text and the terminator that followed it ("\n", "\r\n", or nothing
// for a last line that has none). Joining texts and terminators gives back the file exactly.
struct Linha {
    QString texto;
    QString fim;
};

enum class Tipo { Outra, Secao, Chave };

struct Analise {
    Tipo tipo = Tipo::Outra;
    QStringView nome;
    QStringView valor;
};

// Only ASCII blanks are trimmed; QChar::isSpace() would also take the Latin-1 no-break space
// (0xA0), which is data here.
bool ehBranco(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\v' || u == u'\f';
}

QStringView aparar(QStringView s)
{
    qsizetype inicio = 0;
    qsizetype fim = s.size();
    while (inicio < fim && ehBranco(s[inicio]))
        ++inicio;
    while (fim > inicio && ehBranco(s[fim - 1]))
        --fim;
    return s.mid(inicio, fim - inicio);
}

bool mesmoNome(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QList<Linha> dividir(const QString& conteudo)
{
    QList<Linha> linhas;
    qsizetype inicio = 0;
    while (inicio < conteudo.size()) {
        const qsizetype nl = conteudo.indexOf(u'\n', inicio);
        if (nl < 0) {
            linhas.append({conteudo.mid(inicio), QString()});
            break;
        }
        qsizetype fimTexto = nl;
        if (fimTexto > inicio && conteudo[fimTexto - 1] == u'\r')
            --fimTexto;
        linhas.append(
            {conteudo.mid(inicio, fimTexto - inicio), conteudo.mid(fimTexto, nl + 1 - fimTexto)});
        inicio = nl + 1;
    }
    return linhas;
}

// A file saved by a text editor as UTF-8 may start with a byte order mark, which read as Latin-1
// is these three characters. Returns its length at the start of the first line, or 0.
qsizetype tamanhoBom(QStringView linha, bool primeira)
{
    static const char16_t bom[] = {0xEF, 0xBB, 0xBF};
    return primeira && linha.startsWith(QStringView(bom, 3)) ? 3 : 0;
}

Analise analisar(QStringView linha, bool primeira)
{
    linha = linha.mid(tamanhoBom(linha, primeira));

    const QStringView t = aparar(linha);
    if (t.startsWith(u'[')) {
        // Like Windows, the name runs to the last ']'; a '[' without one is an ordinary line.
        const qsizetype fecha = t.lastIndexOf(u']');
        if (fecha > 0)
            return {Tipo::Secao, aparar(t.mid(1, fecha - 1)), {}};
    }
    if (t.startsWith(u';'))
        return {};
    const qsizetype igual = t.indexOf(u'=');
    if (igual < 0)
        return {};
    return {Tipo::Chave, aparar(t.left(igual)), aparar(t.mid(igual + 1))};
}

// Where a key sits: the header of the first section with the wanted name, the first line of the
// key in it, and the last key line of that section (the header itself when it has none), after
// which a new key goes. -1 where not found.
struct Posicao {
    qsizetype secao = -1;
    qsizetype chave = -1;
    qsizetype ultimaChave = -1;
};

Posicao localizar(const QList<Linha>& linhas, QStringView secao, QStringView chave)
{
    Posicao p;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const Analise a = analisar(linhas[i].texto, i == 0);
        if (a.tipo == Tipo::Secao) {
            if (p.secao >= 0)
                break;  // the section found has ended; a later one of the same name is ignored
            if (mesmoNome(a.nome, secao)) {
                p.secao = i;
                p.ultimaChave = i;
            }
        } else if (a.tipo == Tipo::Chave && p.secao >= 0) {
            p.ultimaChave = i;
            if (p.chave < 0 && mesmoNome(a.nome, chave))
                p.chave = i;
        }
    }
    return p;
}

QStringView semAspas(QStringView valor)
{
    if (valor.size() >= 2 && (valor.front() == u'"' || valor.front() == u'\'') &&
        valor.back() == valor.front())
        return valor.mid(1, valor.size() - 2);
    return valor;
}

// The text to write after "key=" so that reading gives `valor` back: blanks at the ends and
// enclosing quotes would be stripped on reading, so such a value goes between double quotes.
QString valorGravado(const QString& valor)
{
    if (valor.isEmpty())
        return valor;
    if (ehBranco(valor.front()) || ehBranco(valor.back()) || semAspas(valor).size() != valor.size())
        return u'"' + valor + u'"';
    return valor;
}

bool foraDoLatin1(QStringView s)
{
    for (QChar c : s) {
        if (c.unicode() > 0xFF)
            return true;
    }
    return false;
}

bool temQuebra(QStringView s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

[[noreturn]] void falhar(const QString& arquivo, const QString& motivo = QString())
{
    QString msg =
        QStringLiteral("Não foi possível gravar o arquivo de configuração %1").arg(arquivo);
    if (!motivo.isEmpty())
        msg += QStringLiteral(": ") + motivo;
    throw IniWriteError(msg);
}

// Reasons a name or value cannot be stored faithfully; empty when it can.
QString problemaNosDados(QStringView secao, QStringView chave, const QString& valor)
{
    if (secao.isEmpty())
        return QStringLiteral("nome de seção vazio");
    if (chave.isEmpty())
        return QStringLiteral("nome de chave vazio");
    if (temQuebra(secao) || temQuebra(chave) || temQuebra(valor))
        return QStringLiteral("quebra de linha em \"%1\"").arg(chave);
    if (chave.contains(u'=') || chave.startsWith(u';') || chave.startsWith(u'['))
        return QStringLiteral("nome de chave inválido \"%1\"").arg(chave);
    if (foraDoLatin1(secao) || foraDoLatin1(chave) || foraDoLatin1(valor))
        return QStringLiteral("caracteres que o arquivo não comporta em \"%1\"").arg(chave);
    return QString();
}

// Inserts `novas` after line `depois` (-1: at the start). A last line without a terminator gets
// one, and the last inserted line takes its place as the one without, so a file that did not
// end in a line break still does not.
void inserir(QList<Linha>& linhas, qsizetype depois, QStringList novas, const QString& fim)
{
    QString fimDaUltima = fim;
    if (depois >= 0 && linhas[depois].fim.isEmpty()) {
        linhas[depois].fim = fim;
        fimDaUltima.clear();
    }
    for (qsizetype i = 0; i < novas.size(); ++i) {
        const QString& f = i + 1 == novas.size() ? fimDaUltima : fim;
        linhas.insert(depois + 1 + i, Linha{novas[i], f});
    }
}

QString naoEhConfiguracao()
{
    return QStringLiteral("não é um arquivo de configuração (maior que %1 MB)")
        .arg(kMaximoArquivoIni / (1024 * 1024));
}

// Reads the whole file, refusing one larger than a settings file can be without reading more of
// it than that. False, with the reason, when it cannot be read or is too large.
bool lerArquivo(const QString& caminho, QByteArray* bytes, QString* erro = nullptr)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        if (erro)
            *erro = arquivo.errorString();
        return false;
    }
    // Read one byte past the limit: a file that grows after a size check is caught as well.
    *bytes = arquivo.read(kMaximoArquivoIni + 1);
    if (arquivo.error() != QFileDevice::NoError) {
        if (erro)
            *erro = arquivo.errorString();
        return false;
    }
    if (bytes->size() > kMaximoArquivoIni) {
        bytes->clear();
        if (erro)
            *erro = naoEhConfiguracao();
        return false;
    }
    return true;
}

}  // namespace

IniWriteError::IniWriteError(const QString& message) : std::runtime_error(message.toStdString())
{
}

QString ArquivoIni(QString* copiadoDe)
{
    QString nome = QFileInfo(Desktop::instance().executablePath()).fileName();
    const qsizetype ponto = nome.lastIndexOf(u'.');
    if (ponto > 0)  // a leading dot marks a hidden file, not an extension
        nome.truncate(ponto);
    return Desktop::instance().dataFilePath(nome + QStringLiteral(".INI"), copiadoDe);
}

QString LerIni(const QString& secao, const QString& chave)
{
    const QStringView s = aparar(secao);
    const QStringView c = aparar(chave);
    if (s.isEmpty() || c.isEmpty())
        return QString();

    QByteArray bytes;
    if (!lerArquivo(ArquivoIni(), &bytes))
        return QString();

    const QList<Linha> linhas = dividir(QString::fromLatin1(bytes.constData(), bytes.size()));
    const Posicao p = localizar(linhas, s, c);
    if (p.chave < 0)
        return QString();
    return semAspas(analisar(linhas[p.chave].texto, p.chave == 0).valor).toString();
}

void GravarIni(const QString& secao, const QString& chave, const QString& valor)
{
    const QString caminho = ArquivoIni();
    const QStringView s = aparar(secao);
    const QStringView c = aparar(chave);
    const QString problema = problemaNosDados(s, c, valor);
    if (!problema.isEmpty())
        falhar(caminho, problema);

    // The whole file is read back and rewritten; an existing file that cannot be read is left
    // alone rather than replaced by one holding only the new value.
    QByteArray original;
    const QFileInfo info(caminho);
    const bool existia = info.exists();
    if (existia) {
        if (info.isDir())
            falhar(caminho, QStringLiteral("o caminho é uma pasta"));
        QString erro;
        if (!lerArquivo(caminho, &original, &erro))
            falhar(caminho, erro);
    }

    QList<Linha> linhas = dividir(QString::fromLatin1(original.constData(), original.size()));
    QString fim = QStringLiteral("\n");
    for (const Linha& l : linhas) {
        if (!l.fim.isEmpty()) {
            fim = l.fim;
            break;
        }
    }

    const Posicao p = localizar(linhas, s, c);
    const QString texto = valorGravado(valor);
    if (p.chave >= 0) {
        const QStringView nomeOriginal = analisar(linhas[p.chave].texto, p.chave == 0).nome;
        const QString bom =
            linhas[p.chave].texto.left(tamanhoBom(linhas[p.chave].texto, p.chave == 0));
        linhas[p.chave].texto = bom + nomeOriginal.toString() + u'=' + texto;
    } else if (p.secao >= 0) {
        inserir(linhas, p.ultimaChave, {c.toString() + u'=' + texto}, fim);
    } else {
        inserir(linhas, linhas.size() - 1,
                {u'[' + s.toString() + u']', c.toString() + u'=' + texto}, fim);
    }

    QString conteudo;
    for (const Linha& l : linhas)
        conteudo += l.texto + l.fim;
    const QByteArray bytes = conteudo.toLatin1();
    if (existia && bytes == original)
        return;  // already holds this value

    QSaveFile destino(caminho);
    // A settings file that can be written in a folder that cannot is written in place.
    destino.setDirectWriteFallback(true);
    if (!destino.open(QIODevice::WriteOnly))
        falhar(caminho, destino.errorString());
    if (destino.write(bytes) != bytes.size()) {
        const QString erro = destino.errorString();
        destino.cancelWriting();
        falhar(caminho, erro);
    }
    if (!destino.commit())
        falhar(caminho, destino.errorString());
}

QString ProblemaArquivoIni()
{
    const QString caminho = ArquivoIni();
    const QFileInfo info(caminho);
    if (!info.exists())
        return QString();
    if (info.isDir())
        return QStringLiteral("%1 é uma pasta, não um arquivo de configuração.").arg(caminho);
    if (info.size() > kMaximoArquivoIni)
        return QStringLiteral("O arquivo %1 %2 e foi ignorado.").arg(caminho, naoEhConfiguracao());
    return QString();
}
