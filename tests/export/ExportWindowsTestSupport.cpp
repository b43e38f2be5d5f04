/*
 * Gives the export window tests private folders and a dark look, then puts the earlier state back:
 * the scope classes save the globals when built and restore them when destroyed. The two functions
 * act on a live widget, one showing it before the grab, the other turning a y counted from the
 * bottom into Qt's y from the top.
 */
#include "ExportWindowsTestSupport.h"

#include "appkit/Theme.h"
#include "model/Globals.h"

#include <QDir>
#include <QImage>
#include <QMutex>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

namespace exportwindows {

// The initialisers read the old paths before the body overwrites them.
ScopedExportFolders::ScopedExportFolders() : m_oldData(g_StrBundleIDPath()), m_oldTemp(g_TempPath())
{
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    QDir(m_dir.path()).mkpath(QStringLiteral("temp"));
    setG_StrBundleIDPath(dataFolder());
    setG_TempPath(tempFolder());
}

ScopedExportFolders::~ScopedExportFolders()
{
    // The globals are restored before m_dir is destroyed and deletes its folder.
    setG_StrBundleIDPath(m_oldData);
    setG_TempPath(m_oldTemp);
}

QString ScopedExportFolders::dataFolder() const
{
    return m_dir.filePath(QStringLiteral("data"));
}

QString ScopedExportFolders::tempFolder() const
{
    return m_dir.filePath(QStringLiteral("temp"));
}

ScopedDarkTheme::ScopedDarkTheme()
    : m_styleName(QApplication::style()->name()), m_palette(QApplication::palette()), m_styleSheet(qApp->styleSheet())
{
    applyDarkTheme(*qApp);
}

ScopedDarkTheme::~ScopedDarkTheme()
{
    qApp->setStyleSheet(m_styleSheet);
    if (QStyle* style = QStyleFactory::create(m_styleName))
        QApplication::setStyle(style);
    // Comes last because setting a style can affect the palette.
    QApplication::setPalette(m_palette);
}

QImage saveScreenshot(QWidget* widget, const QString& folder, const QString& name)
{
    widget->show();
    // Lets pending show and layout events run before the grab.
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    const QString extra = qEnvironmentVariable("STUDIO_SCREENSHOT_DIR");
    if (!extra.isEmpty()) {
        QDir().mkpath(extra);
        image.save(QDir(extra).filePath(name + QStringLiteral(".png")));
    }
    return image;
}

void clickAt(QWidget* widget, double x, double yFromBottom)
{
    // In a widget 40 high, 10 from the bottom becomes y = 30.
    const QPoint at(int(x), int(widget->height() - yFromBottom));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace exportwindows
