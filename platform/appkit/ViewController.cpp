#include "appkit/ViewController.h"

#include "appkit/LayoutLoader.h"

#include <QVBoxLayout>

ViewController::ViewController(const QString& layoutName, QObject* parent) : QObject(parent), m_layoutName(layoutName)
{
}

ViewController::~ViewController()
{
    // A view placed in a window belongs to that window; a free one to us.
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

View* ViewController::view()
{
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        if (!m_view)
            setView(new View);
        awakeFromNib();
        viewDidLoad();
        m_loading = false;
    }
    if (!m_view) // asked from inside loadView before setView
        setView(new View);
    return m_view;
}

void ViewController::setView(View* view)
{
    m_view = view;
}

void ViewController::loadView()
{
    const QString path = m_layoutFile.isEmpty() ? LayoutLoader::pathForLayout(m_layoutName) : m_layoutFile;
    QWidget* root = LayoutLoader::load(path, nullptr, &m_loadError);
    if (!root) {
        if (path.isEmpty())
            m_loadError = QStringLiteral("No layout named \"%1\"").arg(m_layoutName);
        return;
    }
    if (auto* v = qobject_cast<View*>(root)) {
        setView(v);
        return;
    }
    // Some other root widget: hold it in a View that it fills.
    auto* holder = new View;
    holder->setObjectName(m_layoutName);
    holder->resize(root->size());
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    holder->setFrameSize(makeSize(root->width(), root->height()));
    setView(holder);
}
