#pragma once
#include <QCalendarWidget>
#include <QLineEdit>

#include <functional>

class QPushButton;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;

// An amount typed as the program writes it: "1.234,50", "100", "-3", also "R$ 12,00". The text
// is right-aligned and shown in the currency format once the user leaves the edit; an empty edit
// counts as 0. Letters and other stray characters are refused as they are typed, and the
// decimal key of the numeric keypad writes ",".
class CurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget* parent = nullptr);

    // Reads the amount: true with the value (0 for an empty edit), false when the text is not
    // yet a whole number, such as "1," or "-".
    bool readValue(double* value) const;
    // The amount, or 0 when the text cannot be read.
    double value() const;
    void setValue(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reformat();
};

// A one-month calendar on which the user picks a date; it opens on the current month with
// today's date selected. Month and day names are Brazilian Portuguese, weeks begin on Sunday.
class DateNavigator : public QCalendarWidget {
    Q_OBJECT
public:
    explicit DateNavigator(QWidget* parent = nullptr);
};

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
