/*
 * Checks what loading a composition accepts and refuses. Broken JSON goes through one
 * parameterized test that expects a null result together with an error text, while a generated
 * document tests the nesting limit. The remaining tests follow a good load: one writes a picture
 * and a composition into a temporary folder and renders them, the other reads back declared ports
 * and their defaults.
 */
#include "ComposerTestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One broken document. The label doubles as the test's name once the generator below has cleaned
// it, so labels must stay distinct after that.
struct BadCase {
    const char* what;
    const char* json;
};

class MalformedComposition : public ::testing::TestWithParam<BadCase> {};

TEST_P(MalformedComposition, FailsCleanlyWithAReason)
{
    QString error;
    // A real folder is passed because the picture cases need a base for their paths: one climbs
    // out of it with "..", the other names an absent file.
    const auto c = QCComposition::compositionWithData(GetParam().json, QDir::tempPath(), &error);
    EXPECT_FALSE(c);
    EXPECT_FALSE(error.isEmpty());
}

// From the unknown layer type onward the cases keep the composer/1 format, so the header cannot be
// what rejects them. Frame times running 1 then 0, or a window from 2 to 1, are flaws of order,
// not of syntax.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedComposition,
    ::testing::Values(
        BadCase{"not json", "{\"format\": \"composer/1\", "}, BadCase{"top level array", "[1, 2]"},
        BadCase{"wrong format", R"({"format": "other/2", "layers": []})"},
        BadCase{"unknown layer type", R"({"format": "composer/1", "layers": [{"type": "sparkle"}]})"},
        BadCase{"unknown port type", R"({"format": "composer/1", "inputs": {"A": {"type": "blob"}}})"},
        BadCase{"bad colour", R"({"format": "composer/1", "layers": [{"type": "solid", "color": "#zz"}]})"},
        BadCase{
            "frames out of order",
            R"({"format": "composer/1", "layers": [{"type": "solid", "opacity": {"key": "Time", "frames": [[1, 0], [0, 1]]}}]})"},
        BadCase{
            "frame of one element",
            R"({"format": "composer/1", "layers": [{"type": "solid", "opacity": {"key": "Time", "frames": [[1]]}}]})"},
        BadCase{
            "unknown easing",
            R"({"format": "composer/1", "layers": [{"type": "solid", "opacity": {"key": "Time", "ease": "wobble", "frames": [[0, 1]]}}]})"},
        BadCase{"number where an object belongs",
                R"({"format": "composer/1", "layers": [{"type": "solid", "opacity": "half"}]})"},
        BadCase{"picture outside the folder",
                R"({"format": "composer/1", "layers": [{"type": "image", "source": {"file": "../secret.png"}}]})"},
        BadCase{"missing picture file",
                R"({"format": "composer/1", "layers": [{"type": "image", "source": {"file": "nowhere.png"}}]})"},
        BadCase{
            "replicator without period",
            R"({"format": "composer/1", "layers": [{"type": "replicator", "array": "Images", "from": 0, "to": 1}]})"},
        BadCase{
            "replicator window reversed",
            R"({"format": "composer/1", "layers": [{"type": "replicator", "array": "Images", "period": 1, "from": 2, "to": 1}]})"},
        BadCase{
            "polygon of two points",
            R"({"format": "composer/1", "layers": [{"type": "solid", "clip": {"shape": "polygon", "points": [[0, 0], [1, 1]]}}]})"},
        BadCase{"gradient with one stop",
                R"({"format": "composer/1", "layers": [{"type": "gradient", "stops": [[0, "#fff"]]}]})"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "not json" becomes
        // "not_json".
        std::string n = info.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(CompositionFile, MissingOrTooDeepFilesGiveNothing)
{
    EXPECT_FALSE(QCComposition::compositionWithFile(QStringLiteral("/nonexistent/x.qtz")));

    // Nesting deeper than the parser accepts must not exhaust the stack.
    QByteArray deep = R"({"format": "composer/1", "layers": [)";
    for (int i = 0; i < 200; ++i)
        deep += R"({"type": "group", "layers": [)";
    // As many closers as openers keep the brackets balanced, which leaves depth as the reason for
    // refusal: 200 groups add an object and an array each, 402 levels with the outer pair.
    for (int i = 0; i < 200; ++i)
        deep += "]}";
    deep += "]}";
    EXPECT_FALSE(QCComposition::compositionWithData(deep, QString()));
}

TEST(CompositionFile, PicturesBesideTheFileAreLoadedWithIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The picture has to exist before the load, since a missing picture file makes loading fail.
    // PNG is lossless, so the exact green can be compared later.
    ASSERT_TRUE(solidPicture(QSize(4, 4), Qt::green).save(dir.filePath(QStringLiteral("leaf.png"))));
    QFile f(dir.filePath(QStringLiteral("Leaf.qtz")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"format": "composer/1", "layers": [{"type": "image", "source": {"file": "leaf.png"}}]})");
    // Closing flushes the buffered text to disk; the load below opens the file again by name.
    f.close();

    const auto c = QCComposition::compositionWithFile(f.fileName());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->path(), f.fileName());
    QCRenderer r(QSize(20, 10), c);
    const QImage img = renderNow(r);
    EXPECT_EQ(probe(img, 0.5, 0.5), QColor(Qt::green));
}

TEST(CompositionPorts, DeclaredPortsAndDefaults)
{
    const auto c = compositionFrom(R"({"format": "composer/1",
        "inputs": {"Time": {"type": "number", "default": 0.25}, "Content": {"type": "string", "default": "Hi"},
                   "Tint": {"type": "color", "default": "#ff0000"},
                   "Info": {"type": "dictionary", "default": {"X": 3}}},
        "outputs": {"Indexs": {"type": "visibleIndexes", "period": 1, "from": 0, "to": 1}}})");
    ASSERT_TRUE(c);
    // Only the number of inputs is checked, so their order is left open.
    EXPECT_EQ(c->inputKeys().size(), 4);
    EXPECT_EQ(c->outputKeys(), QStringList{QStringLiteral("Indexs")});
    EXPECT_DOUBLE_EQ(c->defaultValueForInputKey(QStringLiteral("Time")).toDouble(), 0.25);
    EXPECT_EQ(c->defaultValueForInputKey(QStringLiteral("Content")).toString(), QStringLiteral("Hi"));
    EXPECT_EQ(c->defaultValueForInputKey(QStringLiteral("Tint")).value<QColor>(), QColor(Qt::red));
    // An undeclared key answers with an invalid QVariant, which callers can tell from a real
    // default.
    EXPECT_FALSE(c->defaultValueForInputKey(QStringLiteral("Nope")).isValid());
}

} // namespace
