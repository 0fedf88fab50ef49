#pragma once
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <vector>

class AmountAxis;
class QBarCategoryAxis;
class QChart;
class QChartView;
class QListWidget;
class RecordSet;

// A chart of the totals per counterparty: one point per row of its record set, in row order,
// labelled with the column NOME and sized by the column VALOR (an empty total counts 0). It is
// drawn again whenever the record set is reopened (at once while it is on screen, otherwise when
// it comes into view). Beside it, a legend that scrolls lists every point with its colour, so each
// name can be found however many there are; points side by side never share a colour. Marks that
// would overlap another or leave the chart are left out; every point tells its name and amount
// when the mouse rests on it. Amounts are written "R$ 1.799". Qt Charts draws flat, so bars and
// slices get their depth from shading.
class CounterpartyChart : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Bar, Pie };
    enum class Marks { Hidden, Value, LabelAndPercent };
    struct Style {
        Kind kind = Kind::Bar;
        Marks marks = Marks::Value;
        bool percentInLegend = false;  // legend entries "12,5% Ana" instead of "Ana"
    };

    CounterpartyChart(RecordSet& totals, const Style& style, QWidget* parent = nullptr);

    QChart* chart() const;

    // The points as last drawn.
    const QStringList& labels() const { return labels_; }
    const std::vector<double>& values() const { return values_; }
    // The text of each point's mark (empty when marks are hidden) and of its legend entry.
    QStringList markTexts() const;
    QStringList legendTexts() const;
    // What a point tells when the mouse rests on it: "Ana: R$ 1.799,00 (12,5%)".
    QString hoverText(int point) const;
    // Whether the record set was reopened since the chart was last drawn.
    bool stale() const { return stale_; }

    // The marks that fit as the chart is laid out now, by point, with their boxes in the
    // chart view's coordinates; the others are left out.
    struct PlacedMark {
        int point;
        QRectF box;
    };
    QList<PlacedMark> placedMarks() const;

    // The colour of point `i`: no two of the first hundred alike, and neighbours far apart.
    static QColor pointColour(int i);

    // Length of the line between a bar and its mark, in pixels.
    static constexpr int kCalloutLength = 8;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void rowsChanged();
    void redraw();
    void drawBars();
    void drawPie();
    void shadePie();
    void fillLegend();
    void paintMarks(QPainter* painter) const;
    void showHover(bool on, int point);
    QString percentText(int i) const;

    RecordSet& totals_;
    Style style_;
    QChartView* view_;
    QListWidget* legend_;
    QBarCategoryAxis* x_ = nullptr;
    AmountAxis* y_ = nullptr;
    QStringList labels_;
    std::vector<double> values_;
    double sum_ = 0;
    bool stale_ = true;
};
