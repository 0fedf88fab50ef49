#include "shell/ui/DialogPrompter.h"

#include "shell/ui/Mensagem.h"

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
    return Mensagem(text, kind);
}

void DialogPrompter::error(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title(), lines(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
