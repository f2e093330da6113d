// The yardstick of the start-up benchmark: a Qt Widgets program with one Chinese label in a window
// of the tool's size, ended as soon as its window is up and its event loop has turned once.
#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("视觉光源控制器调试工具 v2.0"));
    label.resize(1280, 880);
    label.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
