/*
 * Drives the voice-over dialog without real hardware. Tests build an AudioDialog whose provider
 * offers generated tones or an empty list, then call the dialog's methods directly, as its buttons
 * and timers would. Meter checks feed a fixed level and tick by hand, while capture and recording
 * run in real time and are polled with waitFor or given time with pump. Tests that write files
 * create a TempPathScope before the dialog, so the folder outlives it, and an AlertRecorder to
 * count the alerts shown.
 */
#include "RecordTestSupport.h"

#include "appkit/AlertPanel.h"
#include "library/record/RecordAudioWndController.h"
#include "library/record/RecordLevelIndicator.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

using namespace recordtest;
using testsupport::waitFor;

namespace {

// The provider is set before window() is called, so the layout is first filled from the test's
// devices. It stays reachable as a member, which lets a test change the device list later, and
// being declared first it is released after the dialog.
struct AudioDialog {
    explicit AudioDialog(std::vector<AudioDevice> audio = {toneDevice()})
    {
        provider = devices(std::move(audio));
        dialog.setDeviceProvider(provider);
        dialog.window();
    }
    std::shared_ptr<FixedRecordDevices> provider;
    RecordAudioWndController dialog;
};

TEST(RecordAudioWndControllerTest, LoadsItsLayoutWithTheFirstDeviceApplied)
{
    // Tones of 30 seconds outlast the 3 second wait below, so the source cannot run dry during the
    // test.
    AudioDialog d({toneDevice(30, "Mic A"), toneDevice(30, "Mic B")});
    EXPECT_TRUE(d.dialog.loadError().isEmpty()) << d.dialog.loadError().toStdString();
    ASSERT_NE(d.dialog.audioDevicesPopUp(), nullptr);
    EXPECT_EQ(d.dialog.audioDevicesPopUp()->count(), 2);
    EXPECT_EQ(d.dialog.audioDevicesPopUp()->currentIndex(), 0);
    // The level moves before any recording.
    EXPECT_TRUE(waitFor([&] { return d.dialog.audioRecorder().audioLevel() > 0; }, 3000));
    EXPECT_FALSE(d.dialog.isRecording());
    EXPECT_TRUE(d.dialog.finishRecordPath_().isEmpty());
}

TEST(RecordAudioWndControllerTest, TheVolumeShowsTruncatedPercent)
{
    // An explicit empty list means no devices; leaving the argument out would bring in the default
    // tone.
    AudioDialog d(std::vector<AudioDevice>{});
    QSlider* slider = d.dialog.volumeSlider();
    ASSERT_NE(slider, nullptr);
    // The slider counts in thousandths. The label drops the fraction of a percent, so 505 (50.5%)
    // shows 50% and 9 (0.9%) shows 0%, while the recorder gets the full 0.505 and 0.009.
    for (const auto& [value, text] :
         {std::pair{505, "50%"}, std::pair{1000, "100%"}, std::pair{0, "0%"}, std::pair{9, "0%"}}) {
        slider->setValue(value);
        EXPECT_EQ(d.dialog.volumeLabel()->text().toStdString(), text) << value;
        EXPECT_DOUBLE_EQ(d.dialog.audioRecorder().recordVolume(), value / 1000.0);
    }
}

TEST(RecordAudioWndControllerTest, TheMeterRisesOverFiveTicksThenHoldsThreeTimesTheLevel)
{
    AudioDialog d(std::vector<AudioDevice>{});
    const double level = 0.05;
    d.dialog.setLevelSource([&] { return level; });
    // The history is static and so shared by dialogs in this process. Readings left by an earlier
    // test would lift the first ticks above the expected curve.
    RecordAudioWndController::levelHistory().clear();
    const double max = d.dialog.levelMeter()->maxValue();
    // Share of a steady level shown after each tick. With level 0.05 the meter ends at 3 * 0.05 =
    // 0.15 of its maximum, passing 0.075, 0.105, 0.1275 and 0.1425 on the way.
    const double weights[] = {0.5, 0.7, 0.85, 0.95, 1.0, 1.0, 1.0};
    for (double w : weights) {
        d.dialog.showLevelTimer();
        EXPECT_NEAR(d.dialog.levelMeter()->doubleValue(), max * 3 * level * w, 1e-5) << w;
    }
    // Not clamped: a level above a third overfills the meter.
    d.dialog.setLevelSource([] { return 1.0; });
    // Five ticks are enough for the new level to push out the old 0.05 readings completely.
    for (int i = 0; i < 5; ++i)
        d.dialog.showLevelTimer();
    EXPECT_NEAR(d.dialog.levelMeter()->doubleValue(), max * 3, 1e-4);
}

TEST(RecordAudioWndControllerTest, TheMeterTimerRunsFromStartGetLevelToCancel)
{
    AudioDialog d(std::vector<AudioDevice>{});
    int reads = 0;
    // The comma expression counts the call and then returns silence.
    d.dialog.setLevelSource([&] { return ++reads, 0.0; });
    d.dialog.startGetLevel();
    // Several reads are required because a timer that fired just once would also give the first
    // one.
    EXPECT_TRUE(waitFor([&] { return reads >= 5; }, 2000));
    d.dialog.cancelRecord(nullptr);
    EXPECT_FALSE(d.dialog.isLevelTimerRunning());
    const int after = reads;
    // Gives a timer that was still running time to tick and change the count.
    pump(100);
    EXPECT_EQ(reads, after);
}

TEST(RecordAudioWndControllerTest, RebuildKeepsTheRememberedDeviceWhenStillPresent)
{
    AudioDialog d({toneDevice(30, "Mic A"), toneDevice(30, "Mic B"), toneDevice(30, "Mic C")});
    QComboBox* pop = d.dialog.audioDevicesPopUp();
    pop->setCurrentIndex(2);
    // Setting the index in code is followed by the action a user's pick would trigger, which makes
    // Mic C the remembered choice.
    d.dialog.chooseAudioDevice(pop);

    // Mic A unplugged: Mic C is now at index 1 and stays chosen.
    d.provider->setAudioInputDevices({toneDevice(30, "Mic B"), toneDevice(30, "Mic C")});
    d.dialog.resetVideoAudioDevicePopBtn();
    EXPECT_EQ(pop->count(), 2);
    EXPECT_EQ(pop->currentText(), "Mic C");
    EXPECT_EQ(d.dialog.inputDevices().size(), 2u);

    // Mic C unplugged too: nothing is chosen.
    d.provider->setAudioInputDevices({toneDevice(30, "Mic B")});
    d.dialog.resetVideoAudioDevicePopBtn();
    // With the remembered device gone the box is left without a choice and does not fall back to
    // Mic B.
    EXPECT_EQ(pop->currentIndex(), -1);
}

TEST(RecordAudioWndControllerTest, RecordingsOfOneSecondAreNumberedAndEachFileIsComplete)
{
    TempPathScope temp;
    AudioDialog d;
    AlertRecorder alerts;
    QStringList files;
    QString stamp;
    // Three recordings within one second; tried again when the clock's second turns meanwhile.
    for (int attempt = 0; attempt < 4 && files.size() < 3; ++attempt) {
        // Names carry a number only when their second is already taken, so the three starts must
        // share one second. An attempt that began at 27.9 and ended at 28.1 would mix two stamps
        // and prove nothing.
        files.clear();
        stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
        for (int i = 0; i < 3; ++i) {
            d.dialog.startRecord(d.dialog.startButton());
            ASSERT_TRUE(d.dialog.isRecording());
            pump(60);
            d.dialog.stopRecord();
            files.push_back(d.dialog.finishRecordPath_());
        }
        // The same stamp before and after means the starts in between fell in that second.
        // Otherwise the files are removed, so the next attempt counts from an empty folder.
        if (QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss") != stamp) {
            for (const QString& f : files)
                QFile::remove(f);
            files.clear();
        }
    }
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0], temp.filePath(stamp + ".m4a"));
    EXPECT_EQ(files[1], temp.filePath(stamp + "_0.m4a"));
    EXPECT_EQ(files[2], temp.filePath(stamp + "_1.m4a"));
    for (const QString& f : files) {
        // Probed without any wait after the last stopRecord(), so the file has to be finished by
        // the time that call returns.
        const Streams s = probe(f);
        EXPECT_TRUE(s.opened) << f.toStdString();
        EXPECT_EQ(s.audio, 1);
    }
    // Only the three files: no scratch names left beside them.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_EQ(alerts.count(), 0u);
}

TEST(RecordAudioWndControllerTest, AnUnpluggedMicrophoneEndsTheRecordingWithWhatWasCaptured)
{
    TempPathScope temp;
    // The tone ends after 0.6 seconds, which plays the part of pulling the plug.
    AudioDialog d({toneDevice(0.6, "Short mic")});
    AlertRecorder alerts;
    int interrupted = 0;
    // stopRecord() is called from inside the handler, so it has to work while the interruption is
    // still being delivered.
    d.dialog.setRecordingInterruptedHandler([&] {
        ++interrupted;
        d.dialog.stopRecord();
    });
    // Capture must be running before the start, or the test would exercise a missing device and
    // not a lost one.
    ASSERT_TRUE(waitFor([&] { return d.dialog.audioRecorder().isCapturing(); }, 2000));
    d.dialog.startRecord(d.dialog.startButton());
    ASSERT_TRUE(d.dialog.isRecording());
    ASSERT_TRUE(waitFor([&] { return !d.dialog.isRecording(); }, 5000)) << "the recording hangs";
    EXPECT_EQ(interrupted, 1);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "The microphone stopped delivering sound.");
    const Streams s = probe(d.dialog.finishRecordPath_());
    EXPECT_TRUE(s.opened);
    EXPECT_EQ(s.audio, 1);
    // The bound is far below 0.6 because part of the tone passes before startRecord().
    EXPECT_GT(s.seconds, 0.05);
}

TEST(RecordAudioWndControllerTest, WithoutAMicrophoneStartSaysSoAndNothingRecords)
{
    TempPathScope temp;
    AudioDialog d(std::vector<AudioDevice>{});
    AlertRecorder alerts;
    d.dialog.startRecord(d.dialog.startButton());
    EXPECT_FALSE(d.dialog.isRecording());
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "The voice-over could not be recorded.");
}

TEST(RecordAudioWndControllerTest, CloseBoxAndCancelEndTheMeterAndRecordNothing)
{
    AudioDialog d(std::vector<AudioDevice>{});
    d.dialog.startGetLevel();
    d.dialog.showWindow();
    // The close box must stop the meter by itself: cancelRecord() is not called here.
    d.dialog.performClose();
    EXPECT_FALSE(d.dialog.isLevelTimerRunning());
    EXPECT_FALSE(d.dialog.isVisible());
    EXPECT_FALSE(d.dialog.isRecording());
    EXPECT_TRUE(d.dialog.isPlayProjectAudio_()); // the layout's check box starts on
    // The flag follows the check box even after the window has closed.
    d.dialog.playProjectAudioCheckBox()->setChecked(false);
    EXPECT_FALSE(d.dialog.isPlayProjectAudio_());
}

} // namespace
