#include "shell/ui/DialogPrompter.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QString title()
{
    return QStringLiteral("Tesourim");
}

// Texts written for the other platform break lines with a lone "\r".
QString lines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
}  // namespace

void DialogPrompter::notice(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title(), lines(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool DialogPrompter::message(const QString& text, int kind)
{
    const auto icon = kind == 1 ? QMessageBox::Question
                      : kind == 2 ? QMessageBox::Warning
                      : kind == 3 ? QMessageBox::Critical
                                  : QMessageBox::Information;
    QMessageBox box(icon, title(), lines(text), QMessageBox::NoButton, QApplication::activeWindow());
    if (kind == 1) {
        box.addButton(QStringLiteral("Ok"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Cancela"), QMessageBox::RejectRole);
    } else {
        box.addButton(QStringLiteral("Ok"), QMessageBox::AcceptRole);
    }
    box.exec();
    return box.buttonRole(box.clickedButton()) == QMessageBox::AcceptRole;
}

void DialogPrompter::error(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title(), lines(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
