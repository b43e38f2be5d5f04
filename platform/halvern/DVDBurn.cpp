/*
 * Runs libburn behind one object: the drives are scanned on first use, a chosen index selects one,
 * and burnISOPath checks image and disc before it stores a Burn in burn_. The write goes on in
 * libburn's thread, and its end is noticed when a public call next reaches pollLocked, which
 * releases the drive and sets the outcome. lock_ guards the object's state and is taken before
 * libburnLock, which is shared by all objects. Neither lock is recursive, so a helper that takes
 * libburnLock must not be called with it held.
 */
#include "halvern/DVDBurn.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include <libburn/libburn.h>

using namespace burn; // libburn declares its C API in this namespace for C++
#include <unistd.h>

Q_LOGGING_CATEGORY(lcHalvernBurn, "halvern.burn")

namespace {

// libburn keeps process-wide drive state: one lock for every call into it.
std::mutex& libburnLock()
{
    static std::mutex lock;
    return lock;
}

bool ensureLibburn()
{
    // Runs once per process, so a failed start is remembered and not tried again. The severities
    // keep libburn from queuing messages and let it print those of SORRY and worse with the
    // prefix.
    static const bool ok = [] {
        if (!burn_initialize())
            return false;
        char none[] = "NEVER";
        char sorry[] = "SORRY";
        char prefix[] = "halvern-burn: ";
        burn_msgs_set_severities(none, sorry, prefix);
        return true;
    }();
    return ok;
}

// A grabbed drive, released when it goes.
class GrabbedDrive {
public:
    explicit GrabbedDrive(const QString& address)
    {
        QByteArray adr = address.toLocal8Bit();
        // An address of exactly BURN_DRIVE_ADR_LEN bytes is refused too, since its closing zero
        // must fit. A refused address or a failed grab leaves drive_ null, which callers have to
        // test.
        if (adr.size() >= BURN_DRIVE_ADR_LEN)
            return;
        if (burn_drive_scan_and_grab(&infos_, adr.data(), 1) == 1 && infos_)
            drive_ = infos_[0].drive;
    }
    ~GrabbedDrive() { release(); }
    GrabbedDrive(const GrabbedDrive&) = delete;
    GrabbedDrive& operator=(const GrabbedDrive&) = delete;

    burn_drive* drive() const { return drive_; }
    void release()
    {
        if (drive_)
            burn_drive_release(drive_, 0);
        if (infos_)
            burn_drive_info_free(infos_);
        // Clearing both pointers makes a second release(), such as the destructor's after an
        // explicit call, do nothing.
        drive_ = nullptr;
        infos_ = nullptr;
    }

private:
    burn_drive_info* infos_ = nullptr;
    burn_drive* drive_ = nullptr;
};

} // namespace

// A burn under way: the grabbed drive and what libburn writes from.
struct DVDBurn::Burn {
    std::unique_ptr<GrabbedDrive> drive;
    burn_source* file = nullptr;
    burn_source* fifo = nullptr;
    burn_track* track = nullptr;
    burn_session* session = nullptr;
    burn_disc* disc = nullptr;

    // This body runs before the members are destroyed, so disc, session, track and sources go
    // before the drive is released. Any pointer may be null, because burnISOPath can give up on a
    // half-built Burn. libburn counts references, so each call drops just the one held here.
    ~Burn()
    {
        if (disc)
            burn_disc_free(disc);
        if (session)
            burn_session_free(session);
        if (track)
            burn_track_free(track);
        if (fifo)
            burn_source_free(fifo);
        if (file)
            burn_source_free(file);
    }
};

DVDBurn::DVDBurn() = default;

DVDBurn::~DVDBurn()
{
    std::lock_guard guard(lock_);
    if (burn_) {
        std::lock_guard lib(libburnLock());
        // A burn cannot be left half-done behind a released drive: wait for its end.
        if (burn_->drive && burn_->drive->drive()) {
            // Cancelling is only a request. The loop asks every 100 ms until the drive is idle,
            // because the writing thread still reads from the sources that the reset below frees.
            burn_drive_cancel(burn_->drive->drive());
            burn_progress p{};
            while (burn_drive_get_status(burn_->drive->drive(), &p) != BURN_DRIVE_IDLE)
                usleep(100000);
        }
        burn_.reset();
    }
}

void DVDBurn::scanIfNeeded()
{
    if (scanned_)
        return;
    // Set before the scan, so a failed scan is not repeated and the list then holds just what
    // addFileDevice adds.
    scanned_ = true;
    std::lock_guard lib(libburnLock());
    if (!ensureLibburn())
        return;
    burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    int done = 0;
    // The scan returns 0 while it is under way, a positive number when it is done and a negative
    // one on failure.
    while ((done = burn_drive_scan(&infos, &count)) == 0)
        usleep(100000);
    if (done < 0 || !infos)
        return;
    std::vector<Device> found;
    for (unsigned int i = 0; i < count; ++i) {
        char adr[BURN_DRIVE_ADR_LEN] = {};
        if (burn_drive_get_adr(&infos[i], adr) <= 0)
            continue;
        const QString name = QStringLiteral("%1 %2")
                                 .arg(QString::fromLatin1(infos[i].vendor).trimmed(),
                                      QString::fromLatin1(infos[i].product).trimmed())
                                 .trimmed();
        // A drive that reports neither vendor nor product is shown by its address. The strings are
        // copies, so libburn's records can be freed below.
        found.push_back({name.isEmpty() ? QString::fromLocal8Bit(adr) : name, QString::fromLocal8Bit(adr), -1});
    }
    for (unsigned int i = 0; i < count; ++i)
        burn_drive_info_forget(&infos[i], 0);
    burn_drive_info_free(infos);
    // current_ needs no shift here: setDevice scans before it picks an index, so no device is
    // chosen yet when this runs.
    devices_.insert(devices_.begin(), found.begin(), found.end());
}

std::vector<QVariantMap> DVDBurn::devices()
{
    std::lock_guard guard(lock_);
    scanIfNeeded();
    std::vector<QVariantMap> out;
    for (const Device& d : devices_) {
        QVariantMap map{{QStringLiteral("displayName"), d.displayName}, {QStringLiteral("address"), d.address}};
        // A capacity of -1 means no limit was given, and the key is then left out.
        if (d.capacity >= 0)
            map.insert(QStringLiteral("capacity"), QVariant::fromValue<qlonglong>(d.capacity));
        out.push_back(map);
    }
    return out;
}

int DVDBurn::addFileDevice(const QString& path, int64_t capacity)
{
    std::lock_guard guard(lock_);
    scanIfNeeded(); // the system's drives come first, so indexes stay put
    const QString absolute = QFileInfo(path).absoluteFilePath();
    devices_.push_back(
        {QStringLiteral("File %1").arg(QFileInfo(absolute).fileName()), QStringLiteral("stdio:") + absolute, capacity});
    return static_cast<int>(devices_.size()) - 1;
}

void DVDBurn::setDevice(int index)
{
    std::lock_guard guard(lock_);
    scanIfNeeded();
    current_ = (index >= 0 && index < static_cast<int>(devices_.size())) ? index : -1;
    // The cached answer describes the disc in the drive chosen before.
    cachedAtMs_ = -1;
}

void DVDBurn::setDevice(const QVariantMap& device)
{
    std::lock_guard guard(lock_);
    scanIfNeeded();
    // Devices are matched by address alone. If two share an address the later one wins, and
    // without a match no device is chosen.
    current_ = -1;
    const QString address = device.value(QStringLiteral("address")).toString();
    for (size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i].address == address)
            current_ = static_cast<int>(i);
    cachedAtMs_ = -1;
}

QVariantMap DVDBurn::device() const
{
    std::lock_guard guard(lock_);
    if (current_ < 0)
        return {};
    const Device& d = devices_[static_cast<size_t>(current_)];
    return {{QStringLiteral("displayName"), d.displayName}, {QStringLiteral("address"), d.address}};
}

DVDBurn::MediaState DVDBurn::queryMedia()
{
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    // An answer taken at 5000 ms still serves at 5999 and is asked again at 6000. The last test
    // drops an answer that lies in the future because the clock was set back.
    if (cachedAtMs_ >= 0 && now - cachedAtMs_ < 1000 && now >= cachedAtMs_)
        return cachedMedia_;
    cachedMedia_ = grabAndQueryMedia();
    // The state returned during a burn is an empty placeholder and must not be kept. The time was
    // read before the grab, so a slow grab counts towards the answer's age.
    cachedAtMs_ = burn_ ? -1 : now;
    return cachedMedia_;
}

DVDBurn::MediaState DVDBurn::grabAndQueryMedia()
{
    // Every early return hands back this state, with all flags false and no space, so "no device"
    // and "drive not available" look the same to callers.
    MediaState state;
    if (current_ < 0 || burn_)
        return state; // a drive that burns is not asked again
    const Device& d = devices_[static_cast<size_t>(current_)];
    std::lock_guard lib(libburnLock());
    if (!ensureLibburn())
        return state;
    // Declared after the lock, so the drive is released while the lock is still held.
    GrabbedDrive drive(d.address);
    if (!drive.drive())
        return state;
    state.grabbed = true;
    const burn_disc_status status = burn_disc_get_status(drive.drive());
    // A disc that is appendable or full counts as present, but below it gets a writable space of
    // 0.
    state.present = status == BURN_DISC_BLANK || status == BURN_DISC_APPENDABLE || status == BURN_DISC_FULL;
    state.blank = status == BURN_DISC_BLANK;
    // A regular file stands in for a write-once disc: blank only while empty.
    if (state.blank && d.address.startsWith(QLatin1String("stdio:"))) {
        // Drops the six characters of "stdio:" to get the path. A missing file, an empty regular
        // file or a path that is no regular file stays blank, while a file of one byte does not.
        const QFileInfo file(d.address.mid(6));
        state.blank = !file.exists() || (file.isFile() && file.size() == 0) || !file.isFile();
    }
    state.space = state.blank ? static_cast<int64_t>(burn_disc_available_space(drive.drive(), nullptr)) : 0;
    // The capacity can only lower the figure: 5000 free bytes with a capacity of 3000 give 3000,
    // and a disc that is not blank stays at 0.
    if (d.capacity >= 0)
        state.space = std::min<int64_t>(state.space, d.capacity);
    return state;
}

bool DVDBurn::mediaIsPresent()
{
    std::lock_guard guard(lock_);
    return queryMedia().present;
}

bool DVDBurn::mediaIsBlank()
{
    std::lock_guard guard(lock_);
    return queryMedia().blank;
}

int64_t DVDBurn::mediaWritableSpace()
{
    std::lock_guard guard(lock_);
    return queryMedia().space;
}

void DVDBurn::prepareForBurn()
{
    std::lock_guard guard(lock_);
    // Polled first, so that a burn which has just ended is closed before its outcome is cleared.
    // Otherwise the next poll would bring that outcome back.
    pollLocked();
    if (burn_)
        return; // still burning: the outcome stays until it ends
    finished_ = false;
    failed_ = false;
    progress_ = 0;
    cachedAtMs_ = -1;
    setStatusLocked(QStringLiteral("Ready"));
}

void DVDBurn::setStatusLocked(const QString& status)
{
    // Polling sets the same text again and again, so just changes are logged.
    if (status != status_)
        qCInfo(lcHalvernBurn).noquote() << status;
    status_ = status;
}

bool DVDBurn::burnISOPath(const QString& path)
{
    std::lock_guard guard(lock_);
    pollLocked();
    if (burn_) {
        // This refusal leaves finished_, failed_ and progress_ alone, since they belong to the
        // burn under way.
        setStatusLocked(QStringLiteral("Busy: a burn is under way"));
        return false;
    }
    finished_ = false;
    // Each failure return below relies on this and just adds its reason to the status.
    failed_ = true; // until the burn has started
    progress_ = 0;
    const QFileInfo image(path);
    if (!image.isFile() || image.size() <= 0) {
        setStatusLocked(QStringLiteral("Failed: the image %1 is missing or empty").arg(path));
        return false;
    }
    if (current_ < 0) {
        setStatusLocked(QStringLiteral("Failed: no device"));
        return false;
    }
    cachedAtMs_ = -1; // the disc may have changed since it was last asked
    const MediaState media = queryMedia();
    if (!media.grabbed || !media.present) {
        setStatusLocked(QStringLiteral("Failed: no disc"));
        return false;
    }
    if (!media.blank) {
        setStatusLocked(QStringLiteral("Failed: the disc is not blank"));
        return false;
    }
    if (image.size() > media.space) {
        setStatusLocked(
            QStringLiteral("Failed: the image needs %1 bytes, the disc holds %2").arg(image.size()).arg(media.space));
        return false;
    }

    // Taken only now, because queryMedia takes the same lock itself. It has also released the
    // drive, which is grabbed again here and may fail this time.
    std::lock_guard lib(libburnLock());
    // Until it moves into burn_, this local owns everything, so an early return frees the parts
    // and releases the drive while the lock is held.
    auto burn = std::make_unique<Burn>();
    burn->drive = std::make_unique<GrabbedDrive>(devices_[static_cast<size_t>(current_)].address);
    burn_drive* drive = burn->drive->drive();
    if (!drive) {
        setStatusLocked(QStringLiteral("Failed: the drive cannot be opened"));
        return false;
    }
    const QByteArray native = path.toLocal8Bit();
    burn->file = burn_file_source_new(native.constData(), nullptr);
    // Puts 1024 chunks of 2048 bytes, 2 MiB, between the file and the drive. If the file source is
    // null the fifo stays null, so one test covers both.
    if (burn->file)
        burn->fifo = burn_fifo_source_new(burn->file, 2048, 1024, 0);
    if (!burn->fifo) {
        setStatusLocked(QStringLiteral("Failed: the image cannot be read"));
        return false;
    }
    burn->disc = burn_disc_create();
    burn->session = burn_session_create();
    burn->track = burn_track_create();
    burn_disc_add_session(burn->disc, burn->session, BURN_POS_END);
    // No offset and no tail, but padding is on, so an incomplete last sector is filled up.
    burn_track_define_data(burn->track, 0, 0, 1, BURN_MODE1);
    if (burn_track_set_source(burn->track, burn->fifo) != BURN_SOURCE_OK) {
        setStatusLocked(QStringLiteral("Failed: the image cannot be read"));
        return false;
    }
    burn_session_add_track(burn->session, burn->track, BURN_POS_END);

    burn_write_opts* opts = burn_write_opts_new(drive);
    // No power calibration, no further session after this one, and protection against buffer
    // underruns.
    burn_write_opts_set_perform_opc(opts, 0);
    burn_write_opts_set_multi(opts, 0);
    burn_write_opts_set_underrun_proof(opts, 1);
    char reasons[BURN_REASONS_LEN] = {};
    // Chooses a write type that suits drive and disc. If none does, libburn puts the causes into
    // reasons.
    if (burn_write_opts_auto_write_type(opts, burn->disc, reasons, 0) == BURN_WRITE_NONE) {
        burn_write_opts_free(opts);
        setStatusLocked(QStringLiteral("Failed: %1").arg(QString::fromLocal8Bit(reasons)));
        return false;
    }
    burn_disc_write(opts, burn->disc); // returns at once; libburn writes on its own thread
    burn_write_opts_free(opts);
    // The sources must outlive this call, since libburn's thread reads from them until the drive
    // is idle.
    burn_ = std::move(burn);
    failed_ = false;
    setStatusLocked(QStringLiteral("Burning"));
    return true;
}

void DVDBurn::pollLocked()
{
    if (!burn_)
        return;
    std::lock_guard lib(libburnLock());
    burn_drive* drive = burn_->drive->drive();
    burn_progress p{};
    const burn_drive_status status = burn_drive_get_status(drive, &p);
    if (status != BURN_DRIVE_IDLE) {
        // Sector 50 of 200 gives 0.25, and 200 of 200 gives 0.99, so 1.0 is kept for a burn that
        // ended well. Without a total the earlier value stays.
        if (p.sectors > 0)
            progress_ = std::clamp(static_cast<double>(p.sector) / p.sectors, 0.0, 0.99);
        setStatusLocked(QStringLiteral("Burning: %1 of %2 sectors").arg(p.sector).arg(p.sectors));
        return;
    }
    // Must be asked before the reset, which releases the drive.
    const bool ok = burn_drive_wrote_well(drive) == 1;
    burn_.reset();
    cachedAtMs_ = -1;
    finished_ = ok;
    failed_ = !ok;
    // A failed burn keeps the last progress it reached.
    progress_ = ok ? 1.0 : progress_;
    setStatusLocked(ok ? QStringLiteral("Finished") : QStringLiteral("Failed: the drive reported a write error"));
}

// False during a burn and also after a failure, so a caller that waits for the end has to ask
// isFailed too.
bool DVDBurn::isFinished()
{
    std::lock_guard guard(lock_);
    pollLocked();
    return finished_;
}

bool DVDBurn::isFailed()
{
    std::lock_guard guard(lock_);
    pollLocked();
    return failed_;
}

double DVDBurn::progress()
{
    std::lock_guard guard(lock_);
    pollLocked();
    return progress_;
}

QString DVDBurn::burnStatus()
{
    std::lock_guard guard(lock_);
    pollLocked();
    return status_;
}
