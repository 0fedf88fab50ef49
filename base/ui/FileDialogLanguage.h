#pragma once
#include <QObject>

// Qt's file dialogs list sizes and dates in the system's language, also where the program opens
// them from inside Qt (the print dialog's file chooser): once installed, every file dialog of the
// program lists them as the program writes them (FileListColumns) from the moment it is shown.
class FileDialogLanguage : public QObject {
    Q_OBJECT
public:
    // Watches the running application; safe to call more than once.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
