#pragma once
#include "reports/PivotChartData.h"

#include <QList>
#include <QIcon>
#include <QWidget>

class AmountAxis;
class PivotCube;
class QAction;
class QCategoryAxis;
class QChartView;
class QMenu;
class QToolBar;
class QToolButton;

// The pivot chart: draws the cells the pivot grid shows, with a tool bar of four drop-down
// buttons choosing the dimension used, the colour scheme, the order of the points and the kind
// of series. It follows the grid: a change of the cube or of a setting draws it again (at once
// while it is on screen, otherwise when it comes into view). Its axes say what they count; the
// categories show the labels that fit side by side, and every point tells its name, series and
// value when the mouse rests on it.
class PivotChart : public QWidget {
    Q_OBJECT
public:
    explicit PivotChart(PivotCube& cube, QWidget* parent = nullptr);

    // The 24-pixel pictures of the tool bar and its menus, by number.
    static QIcon picture(int index);
    static constexpr int kPictureCount = 13;
    // The picture a tool button shows now.
    static int pictureOf(const QToolButton* button);

    const PivotChartData::Settings& settings() const { return settings_; }
    // What was drawn last.
    const PivotChartData& drawn() const { return data_; }
    bool stale() const { return stale_; }
    // The category labels shown as the chart is laid out now, by point (the others are left
    // out), and the titles of the category and value axes.
    QStringList shownCategories() const;
    QString categoryTitle() const;
    QString valueTitle() const;
    // What a point of a series tells under the mouse: "2024 / 05 / Ana · Pagar: 1.799,00".
    QString hoverText(int series, int point) const;

    void Userows1Click();
    void Usecolumns1Click();
    void Highestvaluesishot1Click();
    void Lowestvaluesishot1Click();
    void Sortinglikeinthegrid1Click();
    void Sortingbynames1Click();
    void Sortingbyvalues1Click();
    void Bar1Click();
    void Line1Click();
    void Horizontalbar1Click();
    void Point1Click();
    void Pie1Click();
    void Area1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QToolBar* ChartToolBar;
    QToolButton* DimBtn;
    QToolButton* ColorBtn;
    QToolButton* SortBtn;
    QToolButton* SeriesBtn;
    QMenu* DimMenu;
    QMenu* ColorMenu;
    QMenu* SortMenu;
    QMenu* SeriesMenu;
    QAction* Userows1;
    QAction* Usecolumns1;
    QAction* Highestvaluesishot1;
    QAction* Lowestvaluesishot1;
    QAction* Sortinglikeinthegrid1;
    QAction* Sortingbynames1;
    QAction* Sortingbyvalues1;
    QAction* Bar1;
    QAction* Line1;
    QAction* Horizontalbar1;
    QAction* Point1;
    QAction* Pie1;
    QAction* Area1;
    QChartView* xChart;

    QToolButton* dropDown(const char* name, int picture, QMenu* menu);
    QAction* item(QMenu* menu, const char* name, const QString& caption, int picture,
                  void (PivotChart::*handler)());
    // Sets the button's picture and hint, then draws again.
    void chosen(QToolButton* button, int picture, const QString& hint);
    void changed();
    void redraw();
    // Cuts the category labels to the ones that fit the plot's width.
    void labelCategories();
    void showHover(bool on, int series, int point);

    PivotCube& cube_;
    QCategoryAxis* categoriesBottom_;
    QCategoryAxis* categoriesLeft_;
    AmountAxis* valuesLeft_;
    AmountAxis* valuesBottom_;
    double labelledLength_ = -1;  // the plot's length the labels were cut for
    PivotChartData::Settings settings_;
    PivotChartData data_;
    bool stale_ = true;
};
