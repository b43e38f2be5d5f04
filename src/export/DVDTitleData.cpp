/*
 * Draws a title's menu thumbnail from a still picture or from its media played end to end in a
 * loop. fillImageAtTime maps the menu's time to one movie and a time within it, then has that
 * movie decode into a small provider that paints the context. lastPlayMovie_ and lastPlayTime_
 * carry the position between calls, so frames asked for in rising order go on without a seek.
 * Nothing here locks that state, so calls must not overlap.
 */
#include "export/DVDTitleData.h"

#include "corvix/CXFFMovie.h"
#include "model/CommonFunction.h"
#include "model/VCMovie.h"
#include "picture/CIContext.h"

#include <QPainter>

#include <algorithm>

namespace {

// The frame target of one synchronous thumbnail decode.
class DVDTitleMovieImageDelegate : public CXFFMovieProvider {
public:
    DVDTitleMovieImageDelegate(QImage& context, const CIContext& drawer) : context_(context), drawer_(drawer) {}
    void movieMediaEffectImage(CXMovieDecoder*, const CIImage& picture) override
    {
        // A picture without area leaves the context as it was. Any other is mapped from its full
        // extent to the whole context, without the fitting that drawStill does.
        const CIRect extent = picture.extent();
        if (picture.isNull() || !(extent.width > 0) || !(extent.height > 0))
            return;
        drawer_.drawImage(picture, context_, CIRect(0, 0, context_.width(), context_.height()), extent);
    }

private:
    QImage& context_;
    const CIContext& drawer_;
};

} // namespace

DVDTitleData::DVDTitleData() : drawer_(CIContext::context())
{
}

DVDTitleData::~DVDTitleData() = default;

void DVDTitleData::addMedia(const std::shared_ptr<MediaData>& media)
{
    if (!media)
        return;
    media->setSuperData(this);
    mediaArray_.push_back(media);
}

std::vector<std::shared_ptr<VCMovie>> DVDTitleData::vcmovies() const
{
    std::vector<std::shared_ptr<VCMovie>> movies;
    for (const auto& media : mediaArray_) {
        if (media && media->movie())
            movies.push_back(media->movie());
    }
    return movies;
}

QImage DVDTitleData::validStaticImage() const
{
    return useStaticImage_ ? menuStaticImage_ : QImage();
}

void DVDTitleData::drawStill(const QImage& picture, QImage& context) const
{
    if (picture.isNull() || context.isNull())
        return;
    // Only the fitted rectangle is painted; whatever the context holds outside it stays.
    const Rect fitted = CommonFunction::scaleRect(makeRect(0, 0, picture.width(), picture.height()),
                                                  makeRect(0, 0, context.width(), context.height()));
    // The fitted rectangle is centred, so it is the same with the origin at either corner.
    QPainter painter(&context);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(fitted.origin.x, fitted.origin.y, fitted.size.width, fitted.size.height), picture);
}

void DVDTitleData::fillImageAtTime(int64_t t, QImage& context)
{
    t = std::max<int64_t>(t, 0);
    const QImage still = validStaticImage();
    // A chosen still wins at every time. kStillTime without one falls back to the first record's
    // preview, and with no records nothing is drawn.
    if (t == kStillTime || !still.isNull()) {
        if (!still.isNull())
            drawStill(still, context);
        else if (!mediaArray_.empty() && mediaArray_.front())
            drawStill(mediaArray_.front()->previewImage(), context);
        return;
    }

    const auto movies = vcmovies();
    int64_t total = 0;
    for (const auto& movie : movies)
        total += movie->trimDuration();
    // The loop lasts at least one second, which also keeps the modulo from dividing by zero when
    // there are no movies.
    const int64_t loop = std::max(total, cx_default_time_base());
    // With media of 10 and 5 seconds, a time of 27 seconds becomes 12, passes the first and lands
    // 2 seconds into the second.
    t %= loop;

    std::shared_ptr<VCMovie> found;
    for (const auto& movie : movies) {
        // Strictly greater, so a time equal to a movie's length belongs to the start of the next
        // one. When the total is under a second, times past it find no movie and the context is
        // left untouched.
        if (movie->trimDuration() > t) {
            found = movie;
            break;
        }
        t -= movie->trimDuration();
    }
    if (!found || !found->movie())
        return;

    const int64_t m = found->timeToMediaTime(t);
    // Seeks only when the movie changes or time runs backwards, as when a single movie starts its
    // loop again.
    if (found != lastPlayMovie_ || m < lastPlayTime_) {
        lastPlayMovie_ = found;
        found->movie()->setCurrentTime(std::max<int64_t>(m, 0));
        found->movie()->flushOperation();
    }
    // The provider lives on this stack frame, so the decode must deliver its picture before it
    // returns.
    DVDTitleMovieImageDelegate provider(context, *drawer_);
    found->movie()->decodeImageAtTime(m, &provider);
    lastPlayTime_ = m;
}

// The time is ignored because fillImageAtTime brings its own. With lastPlayMovie_ cleared, the
// next movie found differs from it and is sought afresh.
void DVDTitleData::setCurrentTime(int64_t)
{
    lastPlayMovie_.reset();
    lastPlayTime_ = kStillTime;
}

void DVDTitleData::setExportMovie(bool exportMovie)
{
    for (const auto& movie : vcmovies()) {
        if (movie->movie())
            movie->movie()->setExportMovie(exportMovie);
    }
}

void DVDTitleData::flushOperation()
{
    for (const auto& movie : vcmovies()) {
        if (movie->movie())
            movie->movie()->flushOperation();
    }
}

void DVDTitleData::setVideoSize(const Size& size)
{
    // The cast drops fractions, so a width of 359.8 becomes 359.
    for (const auto& movie : vcmovies())
        movie->setVideoOutputSize(QSize(static_cast<int>(size.width), static_cast<int>(size.height)));
}
