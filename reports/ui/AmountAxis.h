#pragma once
#include <QCategoryAxis>

// A value axis labelled as the program writes money, "R$ 1.799" (or plain numbers, "1.799", or
// percentages, "25%"), at round steps (1, 2 or 5 times a power of ten) with a grid line at each.
class AmountAxis : public QCategoryAxis {
    Q_OBJECT
public:
    explicit AmountAxis(QObject* parent = nullptr);

    enum class Labels { Money, Number, Percent };

    // Covers `low` to `high` (0 included) with about `steps` round steps.
    void setAmountRange(double low, double high, int steps = 6, Labels labels = Labels::Money);

    // The round step for a span divided in about `steps`.
    static double roundStep(double span, int steps);
};
