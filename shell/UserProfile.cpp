/*
 * Keeps the single USUARIO profile row through the ibconfig record set. The constructor installs
 * the new-row and before-edit handlers, and the destructor removes them. save stores the server
 * address in the settings file first, then checks the gate rules and scrambles a changed password
 * with Embaralhar. It then posts and commits, and on a refused or throwing post it restores the
 * typed password.
 */
#include "shell/UserProfile.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "shell/Embaralhar.h"
#include "storage/Columns.h"
#include "storage/Database.h"
#include "storage/RecordSet.h"

UserProfile::UserProfile(RecordSet& ibconfig) : rs_(ibconfig)
{
    // The handlers capture this, hence the destructor clears them before the profile goes away.
    rs_.afterInsert = [this](RecordSet& rs) { ibconfigAfterInsert(rs); };
    rs_.beforeEdit = [this](RecordSet& rs) { ibconfigBeforeEdit(rs); };
}

UserProfile::~UserProfile()
{
    rs_.afterInsert = nullptr;
    rs_.beforeEdit = nullptr;
}

void UserProfile::ibconfigAfterInsert(RecordSet& rs)
{
    rs[Usuario::CODIGO].setValue(1);
    rs[Usuario::ATIVAR_CONTROLE_USUARIO].setValue(0);
}

void UserProfile::ibconfigBeforeEdit(RecordSet& rs)
{
    const Field& password = rs[Usuario::SENHA];
    if (!password.isNull() && fillConfirmation)
        fillConfirmation(password.asString());
}

bool UserProfile::passwordChanged() const
{
    const Field& password = rs_[Usuario::SENHA];
    // A row being inserted always counts as changed; otherwise the field's current value is
    // compared with its old value.
    return rs_.state() == RecordSet::State::Insert || password.value() != password.oldValue();
}

bool UserProfile::save(const Boxes& boxes)
{
    // The address takes effect at the next start, and stays stored whatever follows.
    GravarIni(QStringLiteral("logo"), QStringLiteral("server"),
              boxes.server.trimmed().isEmpty() ? QString() : boxes.server);

    Prompter& prompter = Prompter::instance();
    // The name and password checks apply only with a current row whose gate field holds 1.
    if (rs_.active() && rs_.recNo() >= 0 &&
        rs_[Usuario::ATIVAR_CONTROLE_USUARIO].asInteger() == 1) {
        if (boxes.password.trimmed().isEmpty() || boxes.name.trimmed().isEmpty()) {
            prompter.notice(
                QStringLiteral(" Atenção o campo Nome e Senha são obrigatórios ao se "
                               "ativar o controle de Entrada!"));
            return false;
        }
        // A differing confirmation only stops the save when the password changed. An untouched
        // password is compared with the stored value put in the confirmation box at edit start.
        if (boxes.password != boxes.confirmation && passwordChanged()) {
            prompter.notice(
                QStringLiteral(" Atenção o campo senha e confirma senha estão diferentes!"));
            return false;
        }
    }

    if (rs_.editing()) {
        Field& password = rs_[Usuario::SENHA];
        const bool changed = passwordChanged();
        // The typed value is kept so that a failed post can put it back unscrambled.
        const QVariant typed = password.value();
        if (changed) {
            // A null password stays null; only a present one is scrambled.
            if (!password.isNull())
                password.setValue(Embaralhar(password.asString(), kPasswordKey));
            prompter.notice(QStringLiteral("Senha alterada com sucesso"));
        }
        // A refused post leaves the password as typed, so the next "Salvar" scrambles it once
        // and not twice.
        bool posted = false;
        try {
            posted = rs_.post();
        } catch (...) {
            if (changed && rs_.editing())
                password.setValue(typed);
            throw;
        }
        if (!posted) {
            if (changed && rs_.editing())
                password.setValue(typed);
            return false;
        }
        // Runs only after a successful post. A page not in edit mode skips straight to the success
        // notice.
        rs_.database().transaction().commitRetaining();
    }
    prompter.notice(QStringLiteral("Salvo com sucesso"));
    return true;
}

void UserProfile::cancel()
{
    if (rs_.editing())
        rs_.cancel();
}
