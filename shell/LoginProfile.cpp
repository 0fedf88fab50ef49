#include "shell/LoginProfile.h"

#include "base/Prompter.h"
#include "shell/Embaralhar.h"
#include "storage/RecordSet.h"

#include <QLocale>

const QStringList& LoginProfile::statement()
{
    static const QStringList lines{QStringLiteral("select"), QStringLiteral(" NOME, SENHA,"),
                                   QStringLiteral(" ATIVAR_CONTROLE_USUARIO"),
                                   QStringLiteral("from"), QStringLiteral("usuario")};
    return lines;
}

void LoginProfile::read(Database& db)
{
    RecordSet ibUsuario(db, QStringLiteral("ibUsuario"));
    ibUsuario.sql() = statement();
    ibUsuario.open();
    present_ = !ibUsuario.isEmpty();
    nome_ = present_ ? ibUsuario[QStringLiteral("NOME")].asString() : QString();
    senha_ = present_ ? ibUsuario[QStringLiteral("SENHA")].asString() : QString();
    ativar_ = present_ ? ibUsuario[QStringLiteral("ATIVAR_CONTROLE_USUARIO")].asInteger() : 0;
}

LoginProfile::Check LoginProfile::check(const QString& usuario, const QString& senha) const
{
    const QLocale locale;
    if (locale.toUpper(nome_) != locale.toUpper(usuario))
        return Check::WrongUser;
    if (Embaralhar(senha_, kChaveSenha) != senha)
        return Check::WrongPassword;
    return Check::Accepted;
}

bool LoginProfile::confirm(const QString& usuario, const QString& senha) const
{
    switch (check(usuario, senha)) {
        case Check::WrongUser:
            Prompter::instance().notice(QStringLiteral("Usuario Incorreto!"));
            return false;
        case Check::WrongPassword:
            Prompter::instance().notice(QStringLiteral("Senha Incorreta!"));
            return false;
        case Check::Accepted:
            break;
    }
    return true;
}
