#pragma once
// A controller of one view loaded from a layout file named after it
// (resources/layouts/<layoutName>.ui). Outlets are found by object name.
#include "appkit/View.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(const QString& layoutName, QObject* parent = nullptr);
    ~ViewController() override;

    // Loads the view on first use. Never null: a missing layout gives an empty view and loadError().
    View* view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    QString layoutName() const { return m_layoutName; }
    QString loadError() const { return m_loadError; }
    // Loads from this file instead of the bundle's layout folder.
    void setLayoutFile(const QString& path) { m_layoutFile = path; }

    template <class T = QWidget>
    T* outlet(const QString& objectName)
    {
        View* v = view();
        if (v->objectName() == objectName)
            return qobject_cast<T*>(static_cast<QWidget*>(v));
        return v->findChild<T*>(objectName);
    }

protected:
    // Builds the view: the default loads the layout; an override calls setView.
    virtual void loadView();
    // After the layout is loaded and its views are awake.
    virtual void awakeFromNib() {}
    virtual void viewDidLoad() {}
    void setView(View* view);

private:
    QString m_layoutName;
    QString m_layoutFile;
    QString m_loadError;
    QPointer<View> m_view;
    bool m_loading = false;
};
