#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

// The about box: the logo, link fields naming the home page (the user guide) and the forum page
// (questions and answers) that hand their addresses on with a click and close the box, and a
// block of text about the program.
class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    // `openAddress` shows an address: a shipped page in the program, any other in the system's
    // web browser.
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
