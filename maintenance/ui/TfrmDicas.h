#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

// The tips window: a picture of the ledger page with its main controls pointed out, under a strip
// with the button "Fechar". It does not block the main window and is destroyed when closed.
class TfrmDicas : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDicas(QWidget* parent = nullptr);

    // Creates another tips window and shows it maximised; each call opens one more window.
    static TfrmDicas* showNew(QWidget* parent = nullptr);

private:
    QPushButton* btnFechar;
    QLabel* Image1;
};
