#pragma once
#include <functional>

class CurrencyEdit;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QString;
class QWidget;

// The "Ok" and "Cancelar" buttons of the account dialogs.
QPushButton* okButton(QWidget* parent, const QString& objectName);
QPushButton* cancelButton(QWidget* parent, const QString& objectName);

// The calendar and the amount with their labels on the left, as both money dialogs lay them out.
QGridLayout* dateAndAmountLayout(QLabel* dateLabel, QWidget* date, QLabel* amountLabel,
                                 QWidget* amount);
// "Ok" and "Cancelar" side by side at the bottom right.
QHBoxLayout* okCancelLayout(QPushButton* ok, QPushButton* cancel);

// Places a top-level window in the middle of the desktop it is shown on.
void centerOnScreen(QWidget* window);

// What a money dialog does when it opens: centred, with "Ok" focused.
void openCentredOnOk(QWidget* dialog, QPushButton* ok);

// "Ok" of a money dialog: reads the amount (an unreadable one is told and the amount focused
// again), lets `write` book it, and closes the dialog only when it did. An error is shown and
// the dialog stays open with everything the user entered.
void confirmAmount(QDialog* dialog, CurrencyEdit* amount, const std::function<bool(double)>& write);
