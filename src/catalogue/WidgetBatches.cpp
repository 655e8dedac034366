#include "catalogue/WidgetBatches.h"

#include <QVBoxLayout>
#include <QWidget>

void WidgetBatches::add(QWidget* widget)
{
    if (batch == nullptr || in_batch == widgets_per_batch) {
        auto* holder = new QWidget;
        batch = new QVBoxLayout(holder);
        batch->setContentsMargins(0, 0, 0, 0);
        batch->setSpacing(column->spacing());
        column->addWidget(holder);
        in_batch = 0;
    }
    batch->addWidget(widget);
    ++in_batch;
}
