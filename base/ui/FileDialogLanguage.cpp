#include "base/ui/FileDialogLanguage.h"

#include "base/ui/FileListColumns.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>

void FileDialogLanguage::install()
{
    static FileDialogLanguage* watch = nullptr;
    if (watch)
        return;
    watch = new FileDialogLanguage(qApp);
    qApp->installEventFilter(watch);
}

bool FileDialogLanguage::eventFilter(QObject* watched, QEvent* event)
{
    // A dialog is shown before it is drawn: its lists are in place by their first paint.
    if (event->type() == QEvent::Show)
        if (auto* dialog = qobject_cast<QFileDialog*>(watched); dialog && !dialog->proxyModel())
            dialog->setProxyModel(new FileListColumns(dialog));
    return QObject::eventFilter(watched, event);
}
