/*
 * Pins down the defaults, name lookups and time units that movie export relies on, then the way an
 * object's listed keys are archived, restored and copied. The archiving part works through a small
 * CodingBase subclass that keeps one value in a member and leaves the rest to the base. Its class
 * name must be registered before an archive is read back. The same key list limits what a plain
 * map, a keyed archive and a direct copy carry.
 */
#include "corvix/CXFormat.h"
#include "foundation/KeyedUnarchiver.h"
#include "corvix/CodingBase.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/samplefmt.h>
}

TEST(CXFormat, DefaultOutputFormatIsCompleteOnItsOwn)
{
    const CXFFMovieFileOutputFormat f = cx_get_default_movie_file_ouput_format();
    EXPECT_GT(f.width, 0);
    EXPECT_GT(f.height, 0);
    EXPECT_EQ(f.video_codec, AV_CODEC_ID_H264);
    EXPECT_EQ(f.frameTime, 1);
    EXPECT_GT(f.framerate, 0);
    // The lookup gives 0 for an unknown name, which would also match a 0 here; NamesAndUnits rules
    // that out by requiring two channels for "stereo".
    EXPECT_EQ(f.channel_layout, cx_get_channel_layout_by_name("stereo"));
    EXPECT_EQ(f.sample_rate, 44100);
    EXPECT_EQ(f.audio_codec, AV_CODEC_ID_AAC);
    EXPECT_GT(f.audio_bitrate, 0);
}

TEST(CXFormat, NamesAndUnits)
{
    EXPECT_EQ(cx_get_codec_id_by_name("h264"), AV_CODEC_ID_H264);
    EXPECT_EQ(cx_get_codec_id_by_name("mpeg2"), AV_CODEC_ID_MPEG2VIDEO);
    EXPECT_EQ(cx_get_codec_id_by_name("ac3"), AV_CODEC_ID_AC3);
    EXPECT_EQ(cx_get_codec_id_by_name("no-such-codec"), AV_CODEC_ID_NONE);
    EXPECT_EQ(cx_get_codec_id_by_name(nullptr), AV_CODEC_ID_NONE);

    EXPECT_EQ(cx_get_channel_layout_nb_channels(cx_get_channel_layout_by_name("stereo")), 2);
    EXPECT_EQ(cx_get_channel_layout_nb_channels(cx_get_channel_layout_by_name("mono")), 1);
    EXPECT_EQ(cx_get_channel_layout_by_name("not a layout"), 0u);
    EXPECT_EQ(cx_get_default_sample_fmt(), AV_SAMPLE_FMT_FLT);

    // The multiplication comes first: 5 / 2 alone is integer division and would give 2 s instead
    // of 2.5 s.
    EXPECT_DOUBLE_EQ(cx_ff_time_to_double(cx_default_time_base() * 5 / 2), 2.5);
    EXPECT_EQ(cx_double_to_ff_time(1.5), cx_default_time_base() * 3 / 2);
}

namespace {
class Record : public CodingBase {
public:
    Record() = default;
    // Decoding runs in this constructor's body, when volume already holds 1 and virtual calls
    // reach Record's own overrides; from a base constructor they would not.
    explicit Record(KeyedUnarchiver& coder) { initWithCoder(coder); }
    QString archiveClassName() const override { return "CorvixTestRecord"; }
    QStringList allCoderKeys() const override { return {"path", "volume", "start"}; }
    QVariant valueForKey(const QString& key) const override
    {
        if (key == "volume")
            return volume;
        return CodingBase::valueForKey(key);
    }
    void setValueForKey(const QVariant& value, const QString& key) override
    {
        if (key == "volume")
            volume = value.toFloat(); // nothing reads as 0
        else
            CodingBase::setValueForKey(value, key);
    }
    // The default differs from 0, so a missing key that is still written shows up as a change from
    // 1 to 0.
    float volume = 1.0f;
};
} // namespace

TEST(CodingBase, ArchivesRestoresAndCopiesTheListedKeys)
{
    Record a;
    a.setValueForKey("/music/a.m4a", "path");
    a.setValueForKey(0.5f, "volume");
    a.setValueForKey(12.0, "start");
    a.setValueForKey("not archived", "scratch");

    const QVariantMap archive = a.coderValues();
    // QVariantMap sorts its keys, so "start" comes before "volume" although allCoderKeys lists
    // them the other way round.
    EXPECT_EQ(archive.keys(), (QStringList{"path", "start", "volume"}));

    // Through a keyed archive and back.
    KeyedClassRegistry::registerClass<Record>("CorvixTestRecord");
    auto original = std::make_shared<Record>();
    original->copyCoderValuesFrom(a);
    QString error;
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(original, &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    const std::shared_ptr<Record> read = KeyedUnarchiver::unarchiveRootObject<Record>(data, &error);
    ASSERT_TRUE(read) << error.toStdString();
    Record& restored = *read;
    EXPECT_EQ(restored.valueForKey("path").toString(), "/music/a.m4a");
    EXPECT_FLOAT_EQ(restored.volume, 0.5f);
    EXPECT_FALSE(restored.valueForKey("scratch").isValid());

    // A key absent from the archive reads as nothing, not as the record's default.
    Record partial;
    partial.setCoderValues(QVariantMap{{"path", "x"}});
    EXPECT_FLOAT_EQ(partial.volume, 0.0f);
    EXPECT_FALSE(partial.valueForKey("start").isValid());

    Record copy;
    copy.copyCoderValuesFrom(a);
    EXPECT_EQ(copy.coderValues(), archive);
}
