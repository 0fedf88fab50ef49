#pragma once
#include <QWidget>

class DimensionPanel;
class PivotCube;
class PivotModel;
class QComboBox;
class QLabel;
class QTableView;

// The pivot grid: the dimension panel, the summary "SOMA" with the function and sub-function the
// user chooses, and the table of the cube with its nested headers and totals. A click on a
// member with members beneath expands or collapses it.
class PivotGrid : public QWidget {
    Q_OBJECT
public:
    explicit PivotGrid(PivotCube& cube, QWidget* parent = nullptr);

    PivotModel* model() const { return model_; }

private:
    DimensionPanel* dimensions;
    QLabel* summaryCaption;
    QComboBox* functionBox;
    QComboBox* subFunctionBox;
    QTableView* table;

    void applySpans();

    PivotCube& cube_;
    PivotModel* model_;
};
