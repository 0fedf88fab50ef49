#include "shell/UserProfile.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "shell/Embaralhar.h"
#include "storage/Database.h"
#include "storage/RecordSet.h"

namespace {
const QString kSenha = QStringLiteral("SENHA");
const QString kAtivar = QStringLiteral("ATIVAR_CONTROLE_USUARIO");
}  // namespace

UserProfile::UserProfile(RecordSet& ibconfig) : rs_(ibconfig)
{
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
    rs[QStringLiteral("CODIGO")].setValue(1);
    rs[kAtivar].setValue(0);
}

void UserProfile::ibconfigBeforeEdit(RecordSet& rs)
{
    const Field& senha = rs[kSenha];
    if (!senha.isNull() && fillConfirmation)
        fillConfirmation(senha.asString());
}

bool UserProfile::passwordChanged() const
{
    const Field& senha = rs_[kSenha];
    return rs_.state() == RecordSet::State::Insert || senha.value() != senha.oldValue();
}

bool UserProfile::save(const Boxes& boxes)
{
    // The address takes effect at the next start, and stays stored whatever follows.
    GravarIni(QStringLiteral("logo"), QStringLiteral("server"),
              boxes.servidor.trimmed().isEmpty() ? QString() : boxes.servidor);

    Prompter& prompter = Prompter::instance();
    if (rs_.active() && rs_.recNo() >= 0 && rs_[kAtivar].asInteger() == 1) {
        if (boxes.senha.trimmed().isEmpty() || boxes.nome.trimmed().isEmpty()) {
            prompter.notice(
                QStringLiteral(" Atenção o campo Nome e Senha são obrigatórios ao se "
                               "ativar o controle de Entrada!"));
            return false;
        }
        if (boxes.senha != boxes.confirmacao && passwordChanged()) {
            prompter.notice(
                QStringLiteral(" Atenção o campo senha e confirma senha estão diferentes!"));
            return false;
        }
    }

    if (rs_.editing()) {
        Field& senha = rs_[kSenha];
        const bool changed = passwordChanged();
        const QVariant typed = senha.value();
        if (changed) {
            if (!senha.isNull())
                senha.setValue(Embaralhar(senha.asString(), kChaveSenha));
            prompter.notice(QStringLiteral("Senha alterada com sucesso"));
        }
        // A refused post leaves the password as typed, so the next "Salvar" scrambles it once
        // and not twice.
        bool posted = false;
        try {
            posted = rs_.post();
        } catch (...) {
            if (changed && rs_.editing())
                senha.setValue(typed);
            throw;
        }
        if (!posted) {
            if (changed && rs_.editing())
                senha.setValue(typed);
            return false;
        }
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
