#pragma once
// What the photo tiles and audio items expect of the project store. The open project's folder
// is g_ProjectPath (model/Globals.h), set only by the store.
#include <QString>

class ProjectStoreServices {
public:
    virtual ~ProjectStoreServices() = default;
    // Saves the open project ("ProjectData" and "ProjectInfo" in g_ProjectPath).
    virtual void saveProject() {}
    // Points g_ProjectPath at a fresh, empty "TemporarySaveDirectory" before a save.
    virtual void preSaveProject() {}
    // Swaps the saved folder into the project's place after a save.
    virtual void postSaveProject() {}
};

inline const QString kProjectDataFileName = QStringLiteral("ProjectData");
inline const QString kProjectInfoFileName = QStringLiteral("ProjectInfo");
inline const QString kTemporarySaveDirectoryName = QStringLiteral("TemporarySaveDirectory");
