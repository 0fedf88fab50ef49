#pragma once
#include <QLineEdit>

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
