#pragma once
// A project store that records its calls; preSaveProject can point g_ProjectPath at a folder.
#include "support/fakes/CallLog.h"
#include "model/Globals.h"
#include "model/services/ProjectStoreServices.h"

#include <QDir>

namespace fakes {

class FakeProjectStore : public ProjectStoreServices {
public:
    CallLog log;
    QString saveFolder; // when set, preSaveProject makes it and sets g_ProjectPath to it

    void saveProject() override { log.record("saveProject"); }
    void preSaveProject() override
    {
        log.record("preSaveProject");
        if (!saveFolder.isEmpty()) {
            QDir().mkpath(saveFolder);
            setG_ProjectPath(saveFolder);
        }
    }
    void postSaveProject() override { log.record("postSaveProject"); }
};

} // namespace fakes
