#include "shell/ui/MainWindow.h"

#include "shell/IniFile.h"
#include "shell/Prompter.h"
#include "shell/SingleInstance.h"
#include "storage/DatabaseError.h"

#include <QLineEdit>
#include <QLocale>

int FecharPermitido = 0;

TfrmPrincipalTesourim::TfrmPrincipalTesourim(QWidget* parent)
    : QMainWindow(parent), edtServidor(new QLineEdit(this)), dados_(new DataModule)
{
    setObjectName(QStringLiteral("frmPrincipalTesourim"));
    setWindowTitle(QStringLiteral("Tesourim Premium 1.5"));
    edtServidor->setObjectName(QStringLiteral("edtServidor"));
    edtServidor->hide();
    marker_ = std::make_unique<WindowMarker>(objectName());
}

TfrmPrincipalTesourim::~TfrmPrincipalTesourim() = default;

bool TfrmPrincipalTesourim::FormCreate()
{
    stopped_ = false;
    FecharPermitido = 0;

    const QString server = LerIni(QStringLiteral("logo"), QStringLiteral("server"));
    if (!server.trimmed().isEmpty())
        edtServidor->setText(server);

    try {
        dados_->openDatabase(edtServidor->text());
    } catch (const DatabaseError&) {
        Prompter::instance().notice(
            QStringLiteral("Erro ao tentar conectar ao banco de dados!\r É necessario firebird 2.0 "
                           "ou superior ou o servidor esta desligado"));
        return false;
    }

    try {
        dados_->runBootstrap();
    } catch (const DatabaseError& e) {
        stopped_ = true;
        Prompter::instance().error(e.text());
        return true;
    }

    // Numbers are shown and read with "," as decimal separator, whatever the regional settings.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    return true;
}
