#pragma once
// Fixtures of the DVD framework's tests: DVD-format media made with ffmpeg,
// a title that paints one colour, and readers of what the tools wrote.
#include "halvern/HalvernTitle.h"
#include "support/DVDDisc.h"
#include "support/TestMedia.h"

#include <QColor>
#include <QString>
#include <memory>

namespace halverntest {

// A title whose thumbnail is one colour and whose file, when given, is already encoded.
class ColourTitle : public HalvernTitle {
public:
    ColourTitle(QString name, QColor colour, QString file = {})
        : name_(std::move(name)), colour_(colour), file_(std::move(file))
    {
    }
    QString name() const override { return name_; }
    QString outputTitleFile() const override { return file_; }
    void fillImageAtTime(int64_t, QImage& context) override { context.fill(colour_); }

private:
    QString name_;
    QColor colour_;
    QString file_;
};

using testmedia::makeDvdVideo;

using testmedia::DiscInfo;
using testmedia::readDisc;

} // namespace halverntest
