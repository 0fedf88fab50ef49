#pragma once
#include <QTextBrowser>
#include <functional>

// A browser for the pages shipped with the program. It keeps its own history (back and forward);
// links to any other address are handed to the system's web browser through the opener given.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl&)>;
    explicit HelpBrowser(Opener openOutside, QWidget* parent = nullptr);

    // Shows the page at `address`. A shipped page joins the history; for any other address the
    // browser shows where to find it, since it cannot show outside pages itself. Never fails: a
    // page that cannot be found leaves an empty page, as a browser's error page would.
    void open(const QUrl& address);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    void followLink(const QUrl& link);

    Opener openOutside_;
};
