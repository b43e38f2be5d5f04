// libFuzzer target: a project's two archives, "ProjectInfo" (the header) and "ProjectData" (the
// timeline dictionary of model records), read from any bytes. Reading must fail cleanly or give
// a header whose numbers are finite and not negative, whose creation date names a project
// folder only when it is a plain date, and which writes back and reads back the same.
#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "library/ProjectInfoItem.h"

#include <QByteArray>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void readHeader(const QByteArray& data)
{
    QString error;
    const auto header = KeyedUnarchiver::unarchiveRootObject<ProjectInfoItem>(data, &error);
    if (!header) {
        check(!error.isEmpty());
        return;
    }
    check(header->iProjectLength() >= 0);
    const Size size = header->szProjectResolution();
    check(std::isfinite(size.width) && size.width >= 0 && std::isfinite(size.height) && size.height >= 0);
    check(std::isfinite(header->dSlideZoomValue()));
    const QString date = header->strProjectCreationDate();
    if (ProjectInfoItem::isProjectDateName(date))
        check(date.size() == 19 && !date.contains(QLatin1Char('/')) && !date.contains(QLatin1String("..")));

    const QString name = header->strProjectName();
    const qint64 length = header->iProjectLength();
    const QByteArray again = KeyedArchiver::archivedDataWithRootObject(header);
    check(!again.isEmpty());
    const auto back = KeyedUnarchiver::unarchiveRootObject<ProjectInfoItem>(again);
    check(back && back->strProjectName() == name && back->strProjectCreationDate() == date
          && back->iProjectLength() == length && back->szProjectResolution() == size
          && back->bKeepStandardRatio() == header->bKeepStandardRatio()
          && back->imgPreviewImage().size() == header->imgPreviewImage().size());
}

void readTimeline(const QByteArray& data)
{
    QString error;
    const QVariant root = KeyedUnarchiver::unarchiveObjectWithData(data, &error);
    if (!root.isValid())
        check(!error.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    static const bool registered = [] {
        registerLibraryArchiveClasses();
        return true;
    }();
    (void)registered;
    if (size < 1)
        return 0;
    const QByteArray data(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));
    if (bytes[0] & 1)
        readTimeline(data);
    else
        readHeader(data);
    return 0;
}
