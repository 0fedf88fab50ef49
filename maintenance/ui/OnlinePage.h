#pragma once
#include <QWidget>
#include <functional>

class HelpBrowser;
class QLabel;
class QPushButton;
class QTabWidget;

// The "On-line" page: the user guide and the page of questions and answers that ship with the
// program (the product's home page and its forum page), each in a browser of its own
// sub-page, with back and forward buttons acting on the browser of the sub-page shown last. The
// home page is requested every time the page comes into view, the forum page every time its
// sub-page does.
class OnlinePage : public QWidget {
    Q_OBJECT
public:
    // `openOutside` hands addresses outside the shipped pages to the system's web browser.
    explicit OnlinePage(std::function<void(const QUrl&)> openOutside, QWidget* parent = nullptr);

    // --- handlers ------------------------------------------------------------------------------
    void cxTabSheet711Show();  // the page comes into view: the home page in the first browser
    void cxTabSheet111Show();  // first sub-page shown: its browser becomes the current one
    void cxTabSheet211Show();  // forum sub-page shown: current browser, the forum page in it
    void BitBtn7Click();       // "Voltar": the current browser goes back one page
    void BitBtn6Click();       // "Avançar": the current browser goes forward one page

    // Shows a shipped page in the sub-page it belongs to: the questions page in the second one,
    // every other page (the guide) in the first one.
    void showPage(const QUrl& address);

    // The browser of the sub-page shown last; null before the page was first shown.
    HelpBrowser* currentBrowser() const { return current_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* BitBtn7;
    QPushButton* BitBtn6;
    QLabel* Label1;
    QTabWidget* cxPageControl1;
    QWidget* cxTabSheet111;
    QWidget* cxTabSheet211;
    // Made at the first showing of the page; null until then.
    HelpBrowser* WebBrowser1 = nullptr;
    HelpBrowser* WebBrowser2 = nullptr;

    void makeBrowsers();

    std::function<void(const QUrl&)> openOutside_;
    HelpBrowser* current_ = nullptr;
};
