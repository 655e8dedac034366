// The least a window like ours can cost to start: same size, style sheet, title
// and three large buttons, nothing behind them.

#include "PaintProbe.h"
#include "app/shared/StyleSheet.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vantorix Blender Components"));
    window.setGeometry(100, 100, 700, 700);
    window.setStyleSheet(app_style_sheet);
    auto* layout = new QVBoxLayout(&window);
    layout->setAlignment(Qt::AlignTop);
    auto* title = new QLabel(QStringLiteral("Vantorix Blender Components"));
    title->setObjectName(QStringLiteral("label_large"));
    layout->addWidget(title);
    for (const char* text : {"Link to Blender", "Install Profiles", "Install Icon Packs"}) {
        auto* button = new QPushButton(QString::fromLatin1(text));
        button->setObjectName(QStringLiteral("button_large"));
        layout->addWidget(button);
    }
    PaintProbe probe;
    window.installEventFilter(&probe);
    window.show();
    return QApplication::exec();
}
