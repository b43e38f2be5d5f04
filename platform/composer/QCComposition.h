#pragma once
// A composition loaded from a file of the declarative format of README.md. Immutable once
// loaded; renderers share it through a shared_ptr and never change it.
#include "composer/CompositionModel.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class QCComposition {
public:
    // Loads and checks the file; a file that cannot be read or parsed gives nothing and a
    // log line naming the file and the fault. Pictures the file names are read from its folder.
    static std::shared_ptr<const QCComposition> compositionWithFile(const QString& path, QString* error = nullptr);
    // The same from bytes; pictures named by files are looked up in baseFolder.
    static std::shared_ptr<const QCComposition> compositionWithData(const QByteArray& data, const QString& baseFolder,
                                                                    QString* error = nullptr);

    QString path() const { return m_path; }
    QStringList inputKeys() const;
    QStringList outputKeys() const;
    // The declared default of an input port, or an invalid QVariant for an unknown key.
    QVariant defaultValueForInputKey(const QString& key) const;
    const composer::InputPort* inputPort(const QString& key) const;

    const composer::Document& document() const { return m_doc; }

private:
    QCComposition() = default;
    static std::shared_ptr<const QCComposition> load(const QByteArray& data, const QString& baseFolder,
                                                     const QString& path, QString* error);
    QString m_path;
    composer::Document m_doc;
};
