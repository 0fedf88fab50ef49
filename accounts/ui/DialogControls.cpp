/*
 * Supplies the parts that the money dialogs share: an amount edit, a calendar, the "Ok" and
 * "Cancelar" buttons, two layouts, centring, and the "Ok" handler. The amount edit uses a
 * validator to check its text on every keystroke and reformats the text as currency when editing
 * finishes. Format::parseNumber is the one parser behind both the validator and
 * CurrencyEdit::readValue, so any text the edit accepts as whole is text that confirmAmount can
 * read. confirmAmount runs the caller's `write` inside `guarded` and closes the dialog only when
 * `write` returned true.
 */
#include "accounts/ui/DialogControls.h"

#include <QDialog>

#include "shell/Prompter.h"

#include "shell/Guarded.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "storage/Format.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTextCharFormat>
#include <QValidator>

namespace {

// Lets through every text that is an amount or may still become one as the user goes on typing.
class AmountValidator : public QValidator {
public:
    using QValidator::QValidator;

    // Blank text is Acceptable because readValue counts it as 0.
    State validate(QString& input, int&) const override
    {
        if (input.trimmed().isEmpty() || Format::parseNumber(input, nullptr))
            return Acceptable;
        // Built once. Anything outside this pattern is Invalid and refused as it is typed, such as
        // any letter other than the "R$" prefix. Text that parseNumber rejects but that fits the
        // pattern, such as a lone "-", is Intermediate, so the user can keep typing.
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

// Blank or whitespace-only text yields 0 and true, so an untouched amount passes confirmAmount as
// zero. Any other text is left entirely to parseNumber.
bool CurrencyEdit::readValue(double* value) const
{
    if (text().trimmed().isEmpty()) {
        *value = 0;
        return true;
    }
    return Format::parseNumber(text(), value);
}

// Unreadable text and "0" both give 0 here. confirmAmount calls readValue instead so that it can
// tell the two apart.
double CurrencyEdit::value() const
{
    double v = 0;
    return readValue(&v) ? v : 0;
}

void CurrencyEdit::setValue(double value)
{
    setText(Format::currency(value));
}

// A blank edit stays blank instead of turning into a formatted zero. Unreadable text is left as
// typed so the user can correct it.
void CurrencyEdit::reformat()
{
    double v = 0;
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

DateNavigator::DateNavigator(QWidget* parent) : QCalendarWidget(parent)
{
    setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    setFirstDayOfWeek(Qt::Sunday);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setGridVisible(false);
    // The page is set as well as the selection so that the calendar opens on this month.
    const QDate today = QDate::currentDate();
    setSelectedDate(today);
    setCurrentPage(today.year(), today.month());
    // Today stands out even when another day is picked.
    QTextCharFormat hoje = dateTextFormat(today);
    // Starts from the day's existing format so that only the weight changes.
    hoje.setFontWeight(QFont::Bold);
    setDateTextFormat(today, hoje);
}

namespace {
// The icon comes from the parent's style, so it follows the platform. The minimum width keeps "Ok"
// and "Cancelar" from shrinking to their captions.
QPushButton* dialogButton(QWidget* parent, const QString& objectName, const QString& caption,
                          QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    b->setObjectName(objectName);
    b->setMinimumWidth(90);
    return b;
}
}  // namespace

QPushButton* okButton(QWidget* parent, const QString& objectName)
{
    return dialogButton(parent, objectName, QStringLiteral("Ok"), QStyle::SP_DialogOkButton);
}

QPushButton* cancelButton(QWidget* parent, const QString& objectName)
{
    return dialogButton(parent, objectName, QStringLiteral("Cancelar"),
                        QStyle::SP_DialogCancelButton);
}

// Uses the screen the window is on and falls back to the primary screen. With neither, the window
// is left where it is. The frame rectangle includes the title bar, and the available geometry
// leaves out the taskbar.
void centerOnScreen(QWidget* window)
{
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

QGridLayout* dateAndAmountLayout(QLabel* dateLabel, QWidget* date, QLabel* amountLabel,
                                 QWidget* amount)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // The date label is top-aligned because the calendar beside it is tall. Only column 1
    // stretches, so the labels keep their width.
    grid->addWidget(dateLabel, 0, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(date, 0, 1);
    grid->addWidget(amountLabel, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(amount, 1, 1);
    grid->setColumnStretch(1, 1);
    return grid;
}

QHBoxLayout* okCancelLayout(QPushButton* ok, QPushButton* cancel)
{
    auto* buttons = new QHBoxLayout;
    // The stretch pushes both buttons to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

void openCentredOnOk(QWidget* dialog, QPushButton* ok)
{
    centerOnScreen(dialog);
    // Focus goes to "Ok" so that the dialog's first key press reaches it.
    ok->setFocus(Qt::OtherFocusReason);
}

void confirmAmount(QDialog* dialog, CurrencyEdit* amount, const std::function<bool(double)>& write)
{
    double valor = 0;
    if (!amount->readValue(&valor)) {
        Prompter::instance().notice(
            QStringLiteral("Valor inválido: digite o valor como em 1.234,50."));
        amount->setFocus(Qt::OtherFocusReason);
        return;
    }
    bool written = false;
    // `written` starts false and is set only when `write` returns. A failing write therefore
    // leaves the dialog open.
    guarded([&] { written = write(valor); });
    if (written)
        dialog->accept();
}
