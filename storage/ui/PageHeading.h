#pragma once
#include <QWidget>

class LinkLabel;
class QHBoxLayout;
class RecordNavigator;

// The top of a list page: the page's record navigator across it, with the buttons insert, delete,
// edit, post and cancel, flat; under it the page's title, bold and larger, and the link
// "Imprimir", which asks for the page's grid to be printed.
class PageHeading : public QWidget {
    Q_OBJECT
public:
    // The navigator and the link go by the names their page gives them.
    PageHeading(const QString& title, const QString& navigatorName, const QString& printName,
                QWidget* parent = nullptr);

    // For the page to bind to its record set and to have it name a row in its delete question.
    RecordNavigator* navigator() const { return navigator_; }
    // A widget of the page's own in the title's row, after the title.
    void addBesideTitle(QWidget* widget);
    // The point of the screen just under the link "Imprimir", where a choice it offers opens.
    QPoint underPrintLink() const;

signals:
    void printRequested();

private:
    RecordNavigator* navigator_;
    LinkLabel* print_;
    QHBoxLayout* besideTitle_;
};
