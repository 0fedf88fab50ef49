#pragma once
#include <QDialog>

class QFrame;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QToolButton;

// The answer of the last message window: 1 when the user confirmed, 0 otherwise. Every new
// window starts it at 0.
extern int Confirmado;

// Shows the text in the program's message window and waits for the user. Kinds: 0 notice
// ("OK"), 1 question ("Confirma"/"Cancela"), 2 error ("OK", red strip), 3 error the user may
// mail to support; any other value is taken as 0. Lines of the text are separated by "\r".
// Answers true only when the user pressed "Confirma" or its keys (Ctrl+Enter, Ctrl+O).
bool Mensagem(const QString& text, int kind);

// The modal message window. It sees every key before its controls do, and deletes itself when
// closed.
class TfrmMensagem : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMensagem(QWidget* parent = nullptr);

    // Shows `text` (lines separated by "\r") with the picture, strip colour and buttons of the
    // kind (0 to 3, as `Mensagem` takes them).
    void showText(const QString& text, int kind);
    // Paints the status strip red (errors) or in the button face colour.
    void paintStatus(bool error);
    // The picture on the left: information, question or error after the kind.
    void showPicture(int kind);
    // Sizes the window to its text and buttons, within most of `area`; a longer text scrolls.
    void fitToText(const QRect& area);

public slots:
    void btnConfirmaClick();
    void btnCancelaClick();
    void BitBtn1Click();
    void btnEnviaErroClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    bool FormKeyDown(QObject* watched, QKeyEvent* event);

    QFrame* pnlStatus;
    QFrame* Panel2;
    QLabel* Image1;
    QPlainTextEdit* edtMensagem;
    QFrame* Panel1;
    QFrame* PnlConfirmaCancela;
    QToolButton* btnConfirma;
    QToolButton* btnCancela;
    QFrame* pnlOK;
    QToolButton* BitBtn1;
    QToolButton* btnEnviaErro;
};
