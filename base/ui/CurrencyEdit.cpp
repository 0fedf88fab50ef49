/*
 * Couples a line edit to Format's parser and currency writer. The validator admits only amounts,
 * or texts that may still become one. readValue() parses the text and treats an empty edit as 0.
 * On editingFinished, a readable amount is written back through setValue() in the currency format.
 */
#include "base/ui/CurrencyEdit.h"

#include "base/Format.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QValidator>

namespace {

// Lets through every text that is an amount or may still become one as the user goes on typing.
class AmountValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        // An empty text is Acceptable, so the user can clear the edit. readValue() turns that
        // empty text into 0.
        if (input.trimmed().isEmpty() || Format::parseNumber(input, nullptr))
            return Acceptable;
        // Intermediate keeps a half-typed text such as "R$ -" or "1.2," in the edit. The pattern
        // allows optional signs before and after an optional R or R$, then only digits, dots and
        // commas.
        static const QRegularExpression partial(
            QStringLiteral("^\\s*[+-]?\\s*(R\\$?)?\\s*[+-]?[0-9.,]*\\s*$"));
        return partial.match(input).hasMatch() ? Intermediate : Invalid;
    }
};

}  // namespace

CurrencyEdit::CurrencyEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new AmountValidator(this));
    connect(this, &QLineEdit::editingFinished, this, &CurrencyEdit::reformat);
}

bool CurrencyEdit::readValue(double* value) const
{
    // An empty edit reads as 0 and is not a failure, so value() and readValue() agree on blank
    // fields.
    if (text().trimmed().isEmpty()) {
        *value = 0;
        return true;
    }
    return Format::parseNumber(text(), value);
}

double CurrencyEdit::value() const
{
    double v = 0;
    return readValue(&v) ? v : 0;
}

void CurrencyEdit::setValue(double value)
{
    setText(Format::currency(value));
}

void CurrencyEdit::reformat()
{
    double v = 0;
    // An empty edit stays empty instead of becoming a formatted 0. Text that cannot be read is
    // left exactly as the user typed it.
    if (!text().trimmed().isEmpty() && readValue(&v))
        setValue(v);
}

void CurrencyEdit::keyPressEvent(QKeyEvent* event)
{
    // The keypad's decimal key follows the program's decimal separator, whatever the keyboard.
    if ((event->modifiers() & Qt::KeypadModifier) &&
        (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma)) {
        insert(QStringLiteral(","));
        return;
    }
    QLineEdit::keyPressEvent(event);
}
