#pragma once
// Fixtures of the DVD framework's tests: DVD-format media made with ffmpeg,
// a title that paints one colour, and readers of what the tools wrote.
#include "halvern/HalvernTitle.h"
#include "support/TestMedia.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <memory>

namespace halverntest {

// A title whose thumbnail is one colour and whose file, when given, is already encoded.
class ColourTitle : public HalvernTitle {
public:
    ColourTitle(QString name, QColor colour, QString file = {})
        : name_(std::move(name)), colour_(colour), file_(std::move(file)) {}
    QString name() const override { return name_; }
    QString outputTitleFile() const override { return file_; }
    void fillImageAtTime(int64_t, QImage& context) override { context.fill(colour_); }

private:
    QString name_;
    QColor colour_;
    QString file_;
};

using testmedia::makeDvdVideo;

// What libdvdread finds in a DVD folder or image.
struct DiscInfo {
    bool opened = false;
    int titles = 0;
    double firstTitleSeconds = 0;
    bool hasMenu = false;
    bool menuLoops = false;     // the menu's program chain ends by playing its first cell again
    int menuButtons = 0;        // buttons of the menu's first navigation packet
    QByteArray firstButtonCommand;
    int aspect = -1;            // 0: 4:3, 3: 16:9
    QString volumeName;
};
DiscInfo readDisc(const QString& path);

} // namespace halverntest
