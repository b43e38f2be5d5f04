/*
 * Captures a microphone on a background thread, meters each block and, while a writer is
 * installed, passes the same samples on to a file. configAudioDevice() opens the device on the
 * caller's thread, then hands input and resampler to captureLoop(). start() and stop() only
 * install and remove the writer under mutex_, so capture runs on across recordings. Volume, levels
 * and flags cross the threads as atomics.
 */
#include "tamsel/AudioRecorder.h"

#include "tamsel/CaptureInput.h"
#include "tamsel/DeviceList.h"
#include "tamsel/MediaFileWriter.h"

#include <algorithm>
#include <cmath>

using namespace tamsel;

namespace {

// The factor is 20 because this is an amplitude, not a power: 0.5 gives about -6 dB. The cut at
// 1e-8 lies exactly at -160 dB, so the scale has no jump there and log10 never sees zero.
double toDB(double amplitude)
{
    return amplitude > 1e-8 ? 20.0 * std::log10(amplitude) : -160.0;
}

} // namespace

AudioRecorder::AudioRecorder() = default;

AudioRecorder::~AudioRecorder()
{
    stop();
    stopCapture();
}

std::vector<AudioDevice> AudioRecorder::audioInputDevices() const
{
    std::vector<AudioDevice> out;
    for (const auto& d : listCaptureDevices("pulse")) {
        // A monitor hears what the machine plays, not a microphone.
        if (!d.name.endsWith(QLatin1String(".monitor")))
            out.push_back(AudioDevice{d.description, QStringLiteral("pulse"), d.name});
    }
    // ALSA is asked only when no PulseAudio microphone is left after the filter, so the two lists
    // never mix.
    if (!out.empty())
        return out;
    for (const auto& d : listCaptureDevices("alsa")) {
        // ALSA's "null" device answers even on a machine without sound.
        if (d.name != QLatin1String("null"))
            out.push_back(AudioDevice{d.description, QStringLiteral("alsa"), d.name});
    }
    return out;
}

bool AudioRecorder::configAudioDevice(const AudioDevice* device)
{
    // Any recording ends here, even if the new device then fails to open. The old thread must be
    // joined before thread_ is assigned again, since assigning over a joinable std::thread
    // terminates the process.
    stop();
    stopCapture();
    if (!device)
        return true;
    // Cleared before opening, because open() already polls this flag: left true by stopCapture(),
    // it would interrupt the open.
    quit_.store(false);
    auto input = CaptureInput::open(device->inputFormat.toStdString(), device->device.toStdString(), AVMEDIA_TYPE_AUDIO,
                                    &quit_);
    SwrPtr swr = input ? makeResampler(input->decoder()) : nullptr;
    if (!swr)
        return false;
    // Set before the thread starts, so that a source ending at once has the last word with its own
    // false.
    capturing_.store(true);
    thread_ = std::thread(
        [this, in = std::move(input), sw = std::move(swr)]() mutable { captureLoop(std::move(in), std::move(sw)); });
    return true;
}

void AudioRecorder::stopCapture()
{
    quit_.store(true);
    if (thread_.joinable())
        thread_.join();
    // Reset only after the join; a loop still running could store a new level over the zeros.
    capturing_.store(false);
    level_.store(0.0);
    peak_.store(0.0);
}

void AudioRecorder::setRecordVolume(double volume)
{
    // Negative, infinite and NaN volumes all become 0, which is silence.
    volume_.store(std::isfinite(volume) && volume > 0 ? volume : 0.0);
}

void AudioRecorder::setOutputPath(const QString& path)
{
    std::lock_guard lock(mutex_);
    outputPath_ = path;
}

QString AudioRecorder::outputPath() const
{
    std::lock_guard lock(mutex_);
    return outputPath_;
}

double AudioRecorder::averagePowerDB() const
{
    return toDB(level_.load());
}
double AudioRecorder::peakPowerDB() const
{
    return toDB(peak_.load());
}

bool AudioRecorder::start()
{
    std::lock_guard lock(mutex_);
    // A recording already under way counts as success and keeps the path it began with.
    if (writer_)
        return true;
    if (!capturing_.load()) {
        qCWarning(lcTamsel, "AudioRecorder: no microphone runs, nothing to record");
        return false;
    }
    if (outputPath_.isEmpty())
        return false;
    auto writer = std::make_unique<MediaFileWriter>();
    if (!writer->begin(outputPath_.toStdString()) || writer->addSoundStream(tamsel::SoundCodec::Aac) < 0
        || !writer->start())
        return false;
    writer_ = std::move(writer);
    recording_.store(true);
    return true;
}

void AudioRecorder::stop()
{
    std::unique_ptr<MediaFileWriter> writer;
    {
        std::lock_guard lock(mutex_);
        // Once the writer is moved out, the capture thread finds none and writes no more. finish()
        // then runs outside the lock, so neither capture nor outputPath() waits for it.
        writer = std::move(writer_);
        recording_.store(false);
    }
    if (writer && !writer->finish())
        qCWarning(lcTamsel, "AudioRecorder: the recording could not be completed");
}

void AudioRecorder::captureLoop(std::unique_ptr<CaptureInput> input, SwrPtr swr)
{
    std::vector<float> planes[kChannels];
    while (!quit_.load()) {
        AVFrame* frame = input->nextFrame();
        if (!frame)
            break;
        const int room = swr_get_out_samples(swr.get(), frame->nb_samples) + 32;
        for (auto& p : planes)
            p.resize(static_cast<size_t>(room));
        uint8_t* out[kChannels] = {reinterpret_cast<uint8_t*>(planes[0].data()),
                                   reinterpret_cast<uint8_t*>(planes[1].data())};
        const int n = swr_convert(swr.get(), out, room, const_cast<const uint8_t**>(frame->extended_data),
                                  frame->nb_samples);
        // The resampler may keep a short block to itself; the meter then holds its last value.
        if (n <= 0)
            continue;
        const float gain = static_cast<float>(volume_.load());
        double sum = 0, top = 0;
        for (auto& p : planes) {
            for (int i = 0; i < n; ++i) {
                // Gain clips at full scale: 0.6 at volume 2 becomes 1.0. The meter reads the
                // clipped values, the same ones the file gets.
                const float v = std::clamp(p[i] * gain, -1.0f, 1.0f);
                p[i] = v;
                sum += static_cast<double>(v) * v;
                top = std::max(top, static_cast<double>(std::fabs(v)));
            }
        }
        // One mean over both channels: 0.5 on one and silence on the other gives about 0.35.
        level_.store(std::sqrt(sum / (kChannels * n)));
        peak_.store(top);
        // Held through the write, so stop() cannot take the writer away in the middle of a block.
        std::lock_guard lock(mutex_);
        if (writer_) {
            const float* data[kChannels] = {planes[0].data(), planes[1].data()};
            writer_->writeSamples(data, n);
        }
    }
    // The source ended (or was closed): the meter falls silent; a recording stays open until stop().
    level_.store(0.0);
    peak_.store(0.0);
    capturing_.store(false);
}
