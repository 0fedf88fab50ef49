/*
 * Builds and runs the modal dialog that books a bank fee paid, or interest received, on the
 * account Accounts reports as the fee account. The constructor lays out the account label, the
 * two-choice radio group, the date and the amount, and wires Ok and Cancel. run shows the dialog
 * modally and reports whether it was accepted. Ok hands the amount through confirmAmount to
 * Accounts::bookFee, together with the radio index and the chosen date.
 */
#include "accounts/ui/TfrmTarifa.h"

#include "accounts/Accounts.h"
#include "base/ui/CurrencyEdit.h"
#include "base/ui/DateNavigator.h"
#include "base/ui/DialogLayout.h"
#include "base/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmTarifa::TfrmTarifa(Accounts& accounts, QWidget* parent) : QDialog(parent), accounts_(accounts)
{
    setObjectName(QStringLiteral("frmTarifa"));
    setWindowTitle(QStringLiteral("Tarifas ou Juros Recebidos"));
    setModal(true);

    rgMovimento = new RadioGroup(QStringLiteral("Movimento"),
                                 {QStringLiteral("-  Tarifas pagas ao Banco"),
                                  QStringLiteral("+  Tarifas recebidas do banco")},
                                 this);
    rgMovimento->setObjectName(QStringLiteral("rgMovimento"));

    // The name is read once, at construction. An empty name shows "Nenhuma conta escolhida"
    // instead of a bare "Conta: ".
    const QString accountName = accounts_.feeAccountName();
    lblConta = new QLabel(accountName.isEmpty() ? QStringLiteral("Nenhuma conta escolhida")
                                                : QStringLiteral("Conta: ") + accountName,
                          this);
    lblConta->setObjectName(QStringLiteral("lblConta"));
    QFont bold = lblConta->font();
    bold.setBold(true);
    lblConta->setFont(bold);

    Label1 = new QLabel(QStringLiteral("Data"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cxDateNavigator1 = new DateNavigator(this);
    cxDateNavigator1->setObjectName(QStringLiteral("cxDateNavigator1"));
    Label1->setBuddy(cxDateNavigator1);

    Label2 = new QLabel(QStringLiteral("Valor"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cxCurrencyEdit1 = new CurrencyEdit(this);
    cxCurrencyEdit1->setObjectName(QStringLiteral("cxCurrencyEdit1"));
    Label2->setBuddy(cxCurrencyEdit1);

    BitBtn1 = okButton(this, QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = cancelButton(this, QStringLiteral("BitBtn2"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 12);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(lblConta);
    column->addSpacing(8);
    column->addWidget(rgMovimento);
    column->addSpacing(14);

    column->addLayout(dateAndAmountLayout(Label1, cxDateNavigator1, Label2, cxCurrencyEdit1));
    column->addSpacing(14);

    column->addLayout(okCancelLayout(BitBtn1, BitBtn2));

    // Each call links one pair, so Tab runs Ok, Cancel, the two radio items, the date and then the
    // amount.
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, rgMovimento->item(0));
    setTabOrder(rgMovimento->item(0), rgMovimento->item(1));
    setTabOrder(rgMovimento->item(1), cxDateNavigator1);
    setTabOrder(cxDateNavigator1, cxCurrencyEdit1);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmTarifa::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmTarifa::BitBtn2Click);

    BitBtn1->setFocus(Qt::OtherFocusReason);
}

bool TfrmTarifa::run(Accounts& accounts, QWidget* parent)
{
    // The dialog is allocated on the heap because WA_DeleteOnClose frees it on close, so the
    // result must come from exec's return value and not from the dialog afterwards.
    auto* dialog = new TfrmTarifa(accounts, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog->exec() == QDialog::Accepted;  // the dialog is gone by now
}

void TfrmTarifa::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;  // restored by the window system, not opened
    // Only a show made by the program repositions the dialog, so a window the system restores is
    // not moved.
    openCentredOnOk(this, BitBtn1);
}

void TfrmTarifa::BitBtn1Click()
{
    // The lambda takes the amount from confirmAmount and returns whatever bookFee answers. The
    // radio index is 0 for a fee paid and 1 for interest received, matching the order of the items
    // given to RadioGroup.
    confirmAmount(this, cxCurrencyEdit1, [this](double amount) {
        return accounts_.bookFee(rgMovimento->itemIndex(), cxDateNavigator1->selectedDate(),
                                 amount);
    });
}

void TfrmTarifa::BitBtn2Click()
{
    reject();
}
