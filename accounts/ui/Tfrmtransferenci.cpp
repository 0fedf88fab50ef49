/*
 * Builds and runs the modal transfer dialog, with two lookup combos over the rows of
 * dm.ibBancoLCK, a date and an amount. run keeps the dialog on the stack and answers whether exec
 * returned Accepted. Ok passes the two chosen codes, the date and the amount confirmed by
 * confirmAmount to Accounts::transfer, and Cancel rejects. The DataModule is used only during
 * construction to build the lookup lists, while the Accounts reference is kept for Ok.
 */
#include "accounts/ui/Tfrmtransferenci.h"

#include "storage/Columns.h"
#include "accounts/Accounts.h"
#include "grid/ui/LookupCombo.h"
#include "storage/RecordSetModel.h"
#include "base/ui/CurrencyEdit.h"
#include "base/ui/DateNavigator.h"
#include "base/ui/DialogLayout.h"
#include "base/ui/RadioGroup.h"
#include "storage/DataModule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Tfrmtransferenci::Tfrmtransferenci(DataModule& dm, Accounts& accounts, QWidget* parent)
    : QDialog(parent), accounts_(accounts)
{
    setObjectName(QStringLiteral("frmtransferenci"));
    setWindowTitle(QStringLiteral("Transferência"));
    setModal(true);

    auto label = [this](const QString& name, const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(name);
        return l;
    };
    // The chooser is called once per combo. Each call builds its own lookup list from
    // dm.ibBancoLCK, keyed by Banco::CD_BANCO and showing Banco::BANCO, and passes the new combo
    // as the list's last argument.
    auto chooser = [this, &dm](const QString& name) {
        auto* c = new LookupCombo(this);
        c->setObjectName(name);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(24);
        c->setLookupModel(
            RecordSetModel::makeLookupList(dm.ibBancoLCK, Banco::CD_BANCO, Banco::BANCO, c));
        return c;
    };

    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Banco de Origem do Dinheiro"));
    cxLookupComboBox1 = chooser(QStringLiteral("cxLookupComboBox1"));
    // The origin starts on code 0 while the destination is left unset. Both values go to transfer
    // unchanged, so either can arrive as its starting value if the user never picks one.
    cxLookupComboBox1->setValue(0);
    Label1->setBuddy(cxLookupComboBox1);

    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Banco de Destino do Dinheiro"));
    cxLookupComboBox2 = chooser(QStringLiteral("cxLookupComboBox2"));
    Label2->setBuddy(cxLookupComboBox2);

    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Data"));
    cxDateNavigator1 = new DateNavigator(this);
    cxDateNavigator1->setObjectName(QStringLiteral("cxDateNavigator1"));
    Label3->setBuddy(cxDateNavigator1);

    Label4 = label(QStringLiteral("Label4"), QStringLiteral("Valor"));
    cxCurrencyEdit1 = new CurrencyEdit(this);
    cxCurrencyEdit1->setObjectName(QStringLiteral("cxCurrencyEdit1"));
    Label4->setBuddy(cxCurrencyEdit1);

    BitBtn1 = okButton(this, QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = cancelButton(this, QStringLiteral("BitBtn2"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 12);
    column->setSpacing(4);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(Label1);
    column->addWidget(cxLookupComboBox1);
    column->addSpacing(8);
    column->addWidget(Label2);
    column->addWidget(cxLookupComboBox2);
    column->addSpacing(12);

    column->addLayout(dateAndAmountLayout(Label3, cxDateNavigator1, Label4, cxCurrencyEdit1));
    column->addSpacing(12);

    column->addLayout(okCancelLayout(BitBtn1, BitBtn2));

    // Each call links one pair, so Tab runs Ok, Cancel, the date, the amount, the origin and then
    // the destination.
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, cxDateNavigator1);
    setTabOrder(cxDateNavigator1, cxCurrencyEdit1);
    setTabOrder(cxCurrencyEdit1, cxLookupComboBox1);
    setTabOrder(cxLookupComboBox1, cxLookupComboBox2);

    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmtransferenci::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmtransferenci::BitBtn2Click);

    BitBtn1->setFocus(Qt::OtherFocusReason);
}

bool Tfrmtransferenci::run(DataModule& dm, Accounts& accounts, QWidget* parent)
{
    // A stack object is enough here, unlike TfrmTarifa's heap dialog: it lives until run returns,
    // after exec has given its result.
    Tfrmtransferenci dialog(dm, accounts, parent);
    return dialog.exec() == QDialog::Accepted;
}

void Tfrmtransferenci::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;  // restored by the window system, not opened
    openCentredOnOk(this, BitBtn1);
}

void Tfrmtransferenci::BitBtn1Click()
{
    // The lambda takes the amount from confirmAmount and returns whatever Accounts::transfer
    // answers. It reads the origin, the destination and the date at the moment Ok is pressed.
    confirmAmount(this, cxCurrencyEdit1, [this](double amount) {
        return accounts_.transfer(cxLookupComboBox1->value(), cxLookupComboBox2->value(),
                                  cxDateNavigator1->selectedDate(), amount);
    });
}

void Tfrmtransferenci::BitBtn2Click()
{
    reject();
}
