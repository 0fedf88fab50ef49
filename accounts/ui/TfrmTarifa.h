#pragma once
#include <QDialog>
#include <QGroupBox>

class Accounts;
class CurrencyEdit;
class DateNavigator;
class RadioGroup;
class QLabel;
class QPushButton;
class QRadioButton;

// "Tarifas ou Juros Recebidos": a bank charge paid from the account that is current on the
// "Banco" page, or interest received into it. "Ok" writes the settled entry and closes,
// "Cancelar" closes writing nothing; a refused entry leaves the dialog open.
class TfrmTarifa : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTarifa(Accounts& accounts, QWidget* parent = nullptr);

    // Creates the dialog, shows it modally and releases it once closed; answers whether a fee
    // was written.
    static bool run(Accounts& accounts, QWidget* parent = nullptr);

public slots:
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    RadioGroup* rgMovimento;  // 0 "-  Tarifas pagas ao Banco", 1 "+  Tarifas recebidas do banco"
    // The account the fee is booked on.
    QLabel* lblConta;
    QLabel* Label1;
    DateNavigator* cxDateNavigator1;
    QLabel* Label2;
    CurrencyEdit* cxCurrencyEdit1;
    QPushButton* BitBtn1;  // "Ok"
    QPushButton* BitBtn2;  // "Cancelar"

    Accounts& accounts_;
};
