// Numbers set on a composition's ports come from template property lists, projects and drags:
// whatever they are, a render must finish, cost about what its canvas costs, and draw what the
// same composition draws with the value cut to a sensible range.
#include "ComposerTestUtil.h"

#include <QVariantMap>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/resource.h>

namespace {

// The most memory this process has held so far, in MB.
long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

struct HostileCase {
    const char* name;
    const char* layer; // one layer; its hostile numbers come from the number port "V"
    double value;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostileNumbers : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileNumbers, RenderFinishesWithinTheCanvasCost)
{
    const HostileCase& c = GetParam();
    const QByteArray json = QByteArray(R"({"format": "composer/1", "background": "#102030",
        "inputs": {"V": {"type": "number"}, "Picture": {"type": "image"}, "Title": {"type": "string", "default": "Hi"}},
        "layers": [)") + c.layer
                            + "]}";
    const auto composition = compositionFrom(json);
    ASSERT_TRUE(composition);
    const long before = peakMegabytes();
    for (const double sign : {1.0, -1.0}) {
        QCRenderer r(QSize(64, 48), composition);
        ASSERT_TRUE(r.setValue(sign * c.value, QStringLiteral("V")));
        r.setValue(solidPicture(QSize(16, 12), Qt::red), QStringLiteral("Picture"));
        const QImage frame = renderNow(r);
        EXPECT_EQ(frame.size(), QSize(64, 48));
    }
    // A 64 x 48 frame and its caches take a few hundred kB; a gigabyte spike is a fault.
    EXPECT_LT(peakMegabytes() - before, 200) << c.name;
}

constexpr double kHuge = 1e155;

INSTANTIATE_TEST_SUITE_P(
    Composer, HostileNumbers,
    ::testing::Values(
        HostileCase{"radialRadius", R"({"type": "gradient", "kind": "radial", "radius": {"input": "V"},
                                        "stops": [[0, "#ffffff"], [1, "#000000"]]})",
                    kHuge},
        HostileCase{"radialCentre", R"({"type": "gradient", "kind": "radial", "fromX": {"input": "V"},
                                        "fromY": {"input": "V"}, "stops": [[0, "#ffffff"], [1, "#000000"]]})",
                    kHuge},
        HostileCase{"linearEnds", R"({"type": "gradient", "fromX": {"input": "V"}, "toY": {"input": "V"},
                                      "stops": [[0, "#ffffff"], [1, "#000000"]]})",
                    kHuge},
        HostileCase{"frame", R"({"type": "solid", "color": "#ff0000",
                                 "frame": [{"input": "V"}, 0, {"input": "V"}, {"input": "V"}]})",
                    kHuge},
        HostileCase{"translateAndScale", R"({"type": "image", "source": {"input": "Picture"},
                                             "translateX": {"input": "V"}, "scale": {"input": "V"}})",
                    kHuge},
        HostileCase{"nestedScales", R"({"type": "group", "scale": {"input": "V"}, "layers": [{"type": "group",
                                        "scale": {"input": "V"}, "layers": [{"type": "image",
                                        "source": {"input": "Picture"}, "scale": {"input": "V"}}]}]})",
                    1e100},
        HostileCase{"rotation", R"({"type": "image", "source": {"input": "Picture"}, "rotation": {"input": "V"}})",
                    kHuge},
        HostileCase{"fillZoomAndFocus", R"({"type": "image", "source": {"input": "Picture"}, "fit": "fill",
                                            "zoom": {"input": "V"}, "focusX": {"input": "V"}})",
                    kHuge},
        HostileCase{"border", R"({"type": "image", "source": {"input": "Picture"},
                                  "border": {"width": {"input": "V"}}})",
                    kHuge},
        HostileCase{"pictureShadow", R"({"type": "image", "source": {"input": "Picture"},
                                         "shadow": {"x": {"input": "V"}, "y": {"input": "V"}}})",
                    1e9},
        HostileCase{"textShadowOverflow", R"({"type": "text", "text": {"input": "Title"},
                                              "shadow": {"x": {"input": "V"}, "y": 0}})",
                    1e9},
        HostileCase{"textShadowFar", R"({"type": "text", "text": {"input": "Title"},
                                         "shadow": {"x": {"input": "V"}, "y": {"input": "V"}}})",
                    170},
        HostileCase{"textOutline", R"({"type": "text", "text": {"input": "Title"},
                                       "outline": {"width": {"input": "V"}}})",
                    1e9},
        HostileCase{"textPlacement", R"({"type": "text", "text": {"input": "Title"}, "placement": "editor",
                                         "textX": {"input": "V"}, "textY": {"input": "V"}, "fontSize": {"input": "V"}})",
                    kHuge},
        HostileCase{"clips", R"({"type": "image", "source": {"input": "Picture"}, "shadow": {},
                                 "clip": [{"shape": "circle", "cx": {"input": "V"}, "r": {"input": "V"}},
                                          {"shape": "polygon", "points": [[0, 0], [{"input": "V"}, 1], [1, {"input": "V"}]]},
                                          {"shape": "ellipse", "x": {"input": "V"}, "w": {"input": "V"}}]})",
                    kHuge}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// Pushing a value past the sane range changes nothing more: the picture is the one drawn at the
// range's edge, and a shadow thrown past the picture leaves the print drawn as without one.
TEST(HostileNumbersDrawing, OutOfRangeValuesDrawAsTheirBound)
{
    const auto withShadow = compositionFrom(R"({"format": "composer/1", "background": "#000000",
        "inputs": {"V": {"type": "number"}},
        "layers": [{"type": "text", "text": "Hello", "fontSize": 120, "shadow": {"x": {"input": "V"}, "y": 0}}]})");
    const auto without = compositionFrom(R"({"format": "composer/1", "background": "#000000",
        "layers": [{"type": "text", "text": "Hello", "fontSize": 120}]})");
    QCRenderer plain(QSize(64, 48), without);
    const QImage expected = renderNow(plain);
    for (const double v : {170.0, 1e9, 1e300}) {
        QCRenderer r(QSize(64, 48), withShadow);
        ASSERT_TRUE(r.setValue(v, QStringLiteral("V")));
        EXPECT_EQ(renderNow(r), expected) << v;
    }

    const auto radial = compositionFrom(R"({"format": "composer/1",
        "inputs": {"R": {"type": "number"}},
        "layers": [{"type": "gradient", "kind": "radial", "radius": {"input": "R"},
                    "stops": [[0, "#ff0000"], [1, "#0000ff"]]}]})");
    QCRenderer edge(QSize(64, 48), radial), beyond(QSize(64, 48), radial);
    edge.setValue(1e6, QStringLiteral("R"));
    beyond.setValue(1e155, QStringLiteral("R"));
    const QImage atEdge = renderNow(edge);
    EXPECT_EQ(renderNow(beyond), atEdge);
    // So large a circle leaves the whole frame near its centre's colour.
    const QColor corner = probe(atEdge, 0.0, 0.0);
    EXPECT_GT(corner.red(), 200);
    EXPECT_LT(corner.blue(), 55);
}

// Replicators inside replicators multiply their draws; a frame stops drawing at a fixed number of
// layer draws instead of running for hours.
TEST(HostileNumbersDrawing, NestedReplicatorsAreCutToADrawBudget)
{
    QByteArray items = "[";
    for (int i = 0; i < 2000; ++i)
        items += i ? ",{}" : "{}";
    items += "]";
    const QByteArray json =
        R"({"format": "composer/1", "inputs": {"Items": {"type": "array", "default": )" + items
        + R"(}}, "layers": [{"type": "replicator", "array": "Items", "period": 1e-9, "from": -1e9, "to": 1e9,
          "layers": [{"type": "replicator", "array": "Items", "period": 1e-9, "from": -1e9, "to": 1e9,
          "layers": [{"type": "replicator", "array": "Items", "period": 1e-9, "from": -1e9, "to": 1e9,
          "layers": [{"type": "solid", "color": "#ff0000", "frame": [0, 0, 0.5, 0.5]}]}]}]}]})";
    const auto c = compositionFrom(json);
    ASSERT_TRUE(c);
    QCRenderer r(QSize(32, 24), c);
    const QImage frame = renderNow(r); // 8e9 draws uncut
    EXPECT_EQ(probe(frame, 0.25, 0.25), QColor(Qt::red));
}

} // namespace
