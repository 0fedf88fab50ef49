#pragma once
#include <QDialog>

class Accounts;
class LookupCombo;
class CurrencyEdit;
class DataModule;
class DateNavigator;
class QLabel;
class QPushButton;

// "Transferência": moves money from one account or cash box to another. The user picks the
// origin and the destination among the accounts, the date and the amount; "Ok" writes the two
// settled entries and closes, "Cancelar" closes writing nothing. A refused transfer leaves the
// dialog open with everything the user entered, to be corrected.
class Tfrmtransferenci : public QDialog {
    Q_OBJECT
public:
    Tfrmtransferenci(DataModule& dm, Accounts& accounts, QWidget* parent = nullptr);

    // Creates the dialog, shows it modally and answers whether a transfer was written.
    static bool run(DataModule& dm, Accounts& accounts, QWidget* parent = nullptr);

public slots:
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Label1;
    LookupCombo* cxLookupComboBox1;  // origin, starts on code 0 (no account)
    QLabel* Label2;
    LookupCombo* cxLookupComboBox2;  // destination, starts empty
    QLabel* Label3;
    DateNavigator* cxDateNavigator1;
    QLabel* Label4;
    CurrencyEdit* cxCurrencyEdit1;
    QPushButton* BitBtn1;  // "Ok"
    QPushButton* BitBtn2;  // "Cancelar"

    Accounts& accounts_;
};
