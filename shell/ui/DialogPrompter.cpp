/*
 * Shows the program's messages as modal QMessageBox dialogs titled "Tesourim", parented to the
 * active window, with line breaks formatted by Format::lineBreaks. The exception is message, which
 * goes to Mensagem.
 */
#include "shell/ui/DialogPrompter.h"

#include "base/Format.h"
#include "shell/ui/TfrmMensagem.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
QString title()
{
    return QStringLiteral("Tesourim");
}
}  // namespace

void DialogPrompter::notice(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title(), Format::lineBreaks(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool DialogPrompter::message(const QString& text, MessageKind kind)
{
    // The kind is passed on as its integer value.
    return Mensagem(text, int(kind));
}

void DialogPrompter::error(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title(), Format::lineBreaks(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool DialogPrompter::ask(const QString& text)
{
    // Starts with no buttons so that the Portuguese "Sim" and "Não" can be added with their roles.
    QMessageBox box(QMessageBox::Question, title(), Format::lineBreaks(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    // Only a click on "Sim", or Enter on it as the default, answers true.
    return box.clickedButton() == yes;
}

void DialogPrompter::busy(bool on)
{
    // Override cursors stack in Qt, so each busy(true) needs its own busy(false).
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
