#pragma once
// The audio editor of a music or voice-over item: which part of the file plays (a left and a
// right trim at least 2 s apart, shown as rates on the trim bar), the fade-in and fade-out in
// whole seconds, and the volume from 0 to 200 %. Play and Preview (the trimmed part) go through
// the editor's own player. Every change is written into the item at once; ending the edit tells
// the delegate once that the project changed.
//
// A file the player cannot open (length 0) shows its name with the controls disabled, and
// nothing is written into the item. For a file shorter than 2 s the trims stay inside it and
// their gap is the file's length.
//
// The item is not owned: the editor holds it weakly, so an item deleted while it is edited is
// let go. The delegate is not owned either. Main thread only.
#include "appkit/PopUpButton.h"
#include "appkit/Slider.h"
#include "appkit/TextField.h"
#include "appkit/ViewController.h"
#include "editors/AudioTrimEditView.h"
#include "model/services/ItemEditServices.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <memory>

class AudioPlayControl;
class MusicItemModel;

class AudioEditViewControllerDelegate {
public:
    virtual ~AudioEditViewControllerDelegate() = default;
    // Sent once when an edit ends.
    virtual void changeTheProject() {}
    // The Done button (sender: none).
    virtual void audioEdit(QObject* sender) { (void)sender; }
};

class AudioEditViewController : public ViewController,
                                public AudioPlayControlDelegate,
                                public AudioTrimEditViewDelegate,
                                public TextFieldDelegate {
    Q_OBJECT
public:
    explicit AudioEditViewController(QObject* parent = nullptr);
    ~AudioEditViewController() override;

    // The trims keep at least this far apart, in seconds (less only in a shorter file).
    static constexpr double kMinimumTrimGap = 2.0;
    // The fade pop-ups offer 0 to this many seconds.
    static constexpr int kMaximumFadeSeconds = 10;

    AudioEditViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(AudioEditViewControllerDelegate* delegate) { m_delegate = delegate; }

    // Loads the item and shows the editor. itemView, when given, is redrawn when the edit ends.
    void startAudioEditWithItem(const std::shared_ptr<MusicItemModel>& item, QWidget* itemView = nullptr);
    // Only while shown: hides, tells the delegate the project changed, stops and rewinds any
    // playback, redraws the item and lets it go.
    void endAudioEdit();
    std::shared_ptr<MusicItemModel> currentEditAudioItem_() const { return m_currentEditAudioItem.lock(); }
    bool isPreview_() const { return m_isPreview; }
    // The length of the open file in seconds; 0 when it could not be opened.
    float audioLength() const;

    // AudioPlayControlDelegate.
    void playTimeForAudio(float time, float audioLength) override;
    void playEndForAudio() override;

    // AudioTrimEditViewDelegate: rates 0..1.
    void seekPlay(float rate) override;
    void setLeftTrim(float rate) override;
    void setRightTrim(float rate) override;

    // Actions of the controls.
    void playAudio();
    void previewAudio();
    void leftTrim();
    void rightTrim();
    void fadeIn();
    void fadeOut();
    void changeVolume();
    void done();
    // TextFieldDelegate: a volume typed into its field, in per cent.
    void controlTextDidEndEditing(TextField* field) override;

    // Outlets.
    QLabel* lblEditAudioName_() { return control<QLabel>("lblEditAudioName_"); }
    QLabel* lblLeftTrimTime_() { return control<QLabel>("lblLeftTrimTime_"); }
    QLabel* lblRightTrimTime_() { return control<QLabel>("lblRightTrimTime_"); }
    QLabel* lblTrimAudiolength_() { return control<QLabel>("lblTrimAudiolength_"); }
    QLabel* lblPlayTime_() { return control<QLabel>("lblPlayTime_"); }
    QPushButton* btnPlay_() { return control<QPushButton>("btnPlay_"); }
    QPushButton* btnPreview_() { return control<QPushButton>("btnPreview_"); }
    QPushButton* btnLeftTrim_() { return control<QPushButton>("btnLeftTrim_"); }
    QPushButton* btnRightTrim_() { return control<QPushButton>("btnRightTrim_"); }
    QPushButton* btnDone_() { return control<QPushButton>("btnDone_"); }
    PopUpButton* popFadeInTime_() { return control<PopUpButton>("popFadeInTime_"); }
    PopUpButton* popFadeOutTime_() { return control<PopUpButton>("popFadeOutTime_"); }
    Slider* sldVolume_() { return control<Slider>("sldVolume_"); }
    TextField* editVolume_() { return control<TextField>("editVolume_"); }
    AudioTrimEditView* audioTrimEditView_() { return control<AudioTrimEditView>("audioTrimEditView_"); }
    AudioPlayControl* audioPlayControl_() const { return m_audioPlayControl.get(); }
    // The picture the Play button shows: "Play.png" or "Pause.png".
    QString playButtonImageName() const { return m_playButtonImageName; }

protected:
    void awakeFromNib() override;

private:
    template <class T>
    T* control(const char* name)
    {
        return outlet<T>(QString::fromLatin1(name));
    }

    void setEditAudioItem(const std::shared_ptr<MusicItemModel>& item);
    // A trim under the rule: held the gap (2 s, or the whole of a shorter file) from the other
    // trim, within the file; then the labels and the write-back.
    void applyTrimRule(bool left, float rate);
    // Writes every control's value into the item and the player; nothing while the file has no
    // length.
    void flushAudioEditDate();
    void setAudioEditDatePlay(const MusicItemModel& item);
    void showTrimLength();
    void setPlayButtonImage(const QString& name);
    void setControlsEnabled(bool enabled);
    // A position in the file as a rate of its length, within 0..1; fallback when it is not a
    // number.
    float rateOfSeconds(float seconds, float fallback) const;
    double trimGap() const;
    bool hasLength() const { return m_length > 0; }

    std::unique_ptr<AudioPlayControl> m_audioPlayControl;
    std::weak_ptr<MusicItemModel> m_currentEditAudioItem;
    QPointer<QWidget> m_itemView;
    AudioEditViewControllerDelegate* m_delegate = nullptr;
    float m_length = 0;
    bool m_isPreview = false;
    QString m_playButtonImageName;
};
