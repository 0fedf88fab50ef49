/*
 * Reads the login profile from the usuario table and checks a typed name and password against it.
 */
#include "shell/LoginProfile.h"

#include "base/Prompter.h"
#include "shell/Embaralhar.h"
#include "storage/Columns.h"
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
    // The record set is local, so it is closed when read() returns, once the three fields have
    // been copied.
    RecordSet ibUsuario(db, QStringLiteral("ibUsuario"));
    ibUsuario.sql() = statement();
    ibUsuario.open();
    // An empty result clears the name and password and turns the gate off, so a profile read
    // earlier leaves nothing behind.
    present_ = !ibUsuario.isEmpty();
    name_ = present_ ? ibUsuario[Usuario::NOME].asString() : QString();
    password_ = present_ ? ibUsuario[Usuario::SENHA].asString() : QString();
    gateSwitch_ = present_ ? ibUsuario[Usuario::ATIVAR_CONTROLE_USUARIO].asInteger() : 0;
}

LoginProfile::Check LoginProfile::check(const QString& user, const QString& password) const
{
    // Both names are upper-cased with the default locale, which start-up sets to Brazilian
    // Portuguese.
    const QLocale locale;
    if (locale.toUpper(name_) != locale.toUpper(user))
        return Check::WrongUser;
    // The stored password is unscrambled with the same function that scrambles it, then compared
    // case-sensitively with the typed text.
    if (Embaralhar(password_, kPasswordKey) != password)
        return Check::WrongPassword;
    return Check::Accepted;
}

bool LoginProfile::confirm(const QString& user, const QString& password) const
{
    // Each failed case shows its own notice and answers false.
    switch (check(user, password)) {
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
