// Placeholder entry until the application shell lands: shows an empty main window.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Velmar");
    QApplication::setApplicationName("Velmar");
    QMainWindow window;
    window.setWindowTitle("Velmar");
    auto* label = new QLabel("Velmar is being built: the unit sections are not here yet.", &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(900, 600);
    window.show();
    return app.exec();
}
