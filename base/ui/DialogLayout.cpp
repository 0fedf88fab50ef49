/*
 * Builds the pieces the money dialogs share and runs their Ok step. Each dialog assembles its
 * layout from the button helpers and the two layout helpers. It calls openCentredOnOk when it
 * opens and confirmAmount on each Ok press. confirmAmount parses the amount, checks its range,
 * then calls write, and accepts the dialog only when write returns true.
 */
#include "base/ui/DialogLayout.h"

#include "base/Guarded.h"
#include "base/Format.h"
#include "base/Prompter.h"
#include "base/ui/CurrencyEdit.h"

#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {
QPushButton* dialogButton(QWidget* parent, const QString& objectName, const QString& caption,
                          QStyle::StandardPixmap icon)
{
    // The button is created as a child of parent, which owns it; the icon comes from the parent's
    // style.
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

void centerOnScreen(QWidget* window)
{
    QScreen* screen = window->screen();
    // A window not yet shown may have no screen, so the primary screen is used; with neither, the
    // window is left where it is.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame includes the title bar and border, so the whole window is centred, not just its
    // contents.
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
    grid->addWidget(dateLabel, 0, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(date, 0, 1);
    grid->addWidget(amountLabel, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(amount, 1, 1);
    // Only the widget column stretches, so the labels keep their width.
    grid->setColumnStretch(1, 1);
    return grid;
}

QHBoxLayout* okCancelLayout(QPushButton* ok, QPushButton* cancel)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

void openCentredOnOk(QWidget* dialog, QPushButton* ok)
{
    centerOnScreen(dialog);
    ok->setFocus(Qt::OtherFocusReason);
}

void confirmAmount(QDialog* dialog, CurrencyEdit* amount, const std::function<bool(double)>& write)
{
    double value = 0;
    if (!amount->readValue(&value)) {
        Prompter::instance().notice(
            QStringLiteral("Valor inválido: digite o valor como em 1.234,50."));
        amount->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!Format::amountAllowed(value)) {
        Prompter::instance().notice(Format::amountTooLargeMessage());
        amount->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Stays false unless write returns true, so only an amount that was booked closes the dialog.
    bool written = false;
    guarded([&] { written = write(value); });
    if (written)
        dialog->accept();
}
