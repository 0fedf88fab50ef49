#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

// The about box: the logo, the addresses of the home page and of the forum page in link fields
// that open them in the system's web browser on a click, and a block of text about the program.
class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    // `openAddress` hands an address to the system's web browser.
    explicit TfrmSobre(std::function<void(const QUrl&)> openAddress, QWidget* parent = nullptr);

    // The lines of the text block, top to bottom.
    static QStringList textLines();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* Image1;
    QLabel* Label1;
    QLineEdit* edtSite;
    QLabel* Label2;
    QLineEdit* edtForum;
    QLabel* Memo1;

    std::function<void(const QUrl&)> openAddress_;
};
