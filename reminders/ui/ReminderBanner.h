#pragma once
#include <QFrame>

class QLabel;

// The strip across the top of the main window that tells what is due when the desktop has
// neither a notification server nor a tray: "2 contas vencidas e 3 a vencer. Ver contas", the
// last words a link to the list of bills. Hidden while it has nothing to say.
class ReminderBanner : public QFrame {
    Q_OBJECT
public:
    explicit ReminderBanner(QWidget* parent = nullptr);

    // Shows `text` with the link after it; empty hides the strip.
    void showText(const QString& text);
    QString text() const { return text_; }

signals:
    // "Ver contas".
    void listRequested();

private:
    QLabel* lblLembrete;
    QString text_;
};
