// The application entry point. Until the main window lands, a placeholder window shows the program runs.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("SlideshowStudio");
    QCoreApplication::setApplicationName("Slideshow Studio");
    QLabel placeholder(QStringLiteral("Slideshow Studio"));
    placeholder.setAlignment(Qt::AlignCenter);
    placeholder.resize(640, 400);
    placeholder.setStyleSheet("background:#262626;color:#dddddd;font-size:24px");
    placeholder.show();
    return app.exec();
}
