#pragma once
#include <QChartView>
#include <QStringList>

#include <vector>

class QBarCategoryAxis;
class QValueAxis;
class RecordSet;

// A chart of the totals per counterparty: one point per row of its record set, in row order,
// labelled with the column NOME and sized by the column VALOR (an empty total counts 0). It is
// drawn again whenever the record set is reopened (at once while it is on screen, otherwise when
// it comes into view). Qt Charts draws flat, so bars and slices get their depth from shading.
class CounterpartyChart : public QChartView {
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

    // The points as last drawn.
    const QStringList& labels() const { return labels_; }
    const std::vector<double>& values() const { return values_; }
    // The text of each point's mark (empty when marks are hidden) and of its legend entry.
    QStringList markTexts() const;
    QStringList legendTexts() const;
    // Whether the record set was reopened since the chart was last drawn.
    bool stale() const { return stale_; }

    // Length of the line between a bar and its mark, in pixels.
    static constexpr int kCalloutLength = 8;

protected:
    void showEvent(QShowEvent* e) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void rowsChanged();
    void redraw();
    void drawBars();
    void drawPie();
    void shadePie();
    QString percentText(int i) const;

    RecordSet& totals_;
    Style style_;
    QBarCategoryAxis* x_ = nullptr;
    QValueAxis* y_ = nullptr;
    QStringList labels_;
    std::vector<double> values_;
    double sum_ = 0;
    bool stale_ = true;
};
