#!/usr/bin/env python3
"""Writes the shipped templates (compositions and property lists) into resources/Template.

The compositions are in the composer's own format (platform/composer/README.md). Thumbnails
and gallery sample pictures are not made here: the template tool renders them at build time.
Run from anywhere: python3 tools/make-templates.py
"""
import json
import os
import plistlib
import shutil

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Template")


def K(key, frames, ease=None, **extra):
    a = {"key": key, "frames": frames}
    if ease:
        a["ease"] = ease
    a.update(extra)
    return a


def T(frames, ease=None):
    return K("Time", frames, ease)


def L(frames, ease=None):
    return K("LocalTime", frames, ease)


def inp(name, **extra):
    a = {"input": name}
    a.update(extra)
    return a


def write(folder, plist, compositions):
    path = os.path.join(ROOT, folder)
    os.makedirs(path, exist_ok=True)
    for name, doc in compositions.items():
        with open(os.path.join(path, name), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")
    base = os.path.splitext(plist["QuartzName"])[0]
    data = plistlib.dumps(plist, fmt=plistlib.FMT_XML).decode()
    # The document type line names a foreign web address; the property list reads without it.
    data = "".join(l for l in data.splitlines(True) if not l.startswith("<!DOCTYPE"))
    with open(os.path.join(path, base + ".plist"), "w") as f:
        f.write(data)


def doc(name, inputs, layers, outputs=None):
    d = {"format": "composer/1", "name": name, "inputs": inputs, "layers": layers}
    if outputs:
        d["outputs"] = outputs
    return d


# --- transitions ------------------------------------------------------------------------

TRANSITION_INPUTS = {
    "Time": {"type": "number", "default": 0},
    "BackgroundImage": {"type": "image"},
    "ImageA": {"type": "image"},
    "ImageB": {"type": "image"},
}


def base_layers():
    return [
        {"type": "solid", "color": "#000000"},
        {"type": "image", "source": {"input": "BackgroundImage"}},
    ]


def img(name, **extra):
    layer = {"type": "image", "source": {"input": name}}
    layer.update(extra)
    return layer


def shade(opacity, **extra):
    layer = {"type": "solid", "color": "#000000", "opacity": opacity}
    layer.update(extra)
    return layer


def transitions():
    out = []
    # The page turns away about its left edge, darkening as it goes.
    out.append(("Fold 1.qtz", [
        img("ImageB"),
        {"type": "group", "anchor": [0, 0.5], "scaleX": T([[0, 1], [1, 0]], "in"),
         "layers": [img("ImageA"), shade(T([[0, 0], [1, 0.7]]))]},
        shade(T([[0, 0], [0.5, 0.25], [1, 0]])),
    ]))
    # The new picture floats up from below over the old one.
    out.append(("Float Up.qtz", [
        img("ImageA", opacity=T([[0, 1], [1, 0.4]])),
        img("ImageB", translateY=T([[0, -1], [1, 0]], "out")),
    ]))
    # The old picture rolls up towards the top, the roll shaded at its lower edge.
    out.append(("Furl1.qtz", [
        img("ImageB"),
        {"type": "group", "anchor": [0.5, 1], "scaleY": T([[0, 1], [1, 0]], "in"),
         "layers": [img("ImageA"),
                    {"type": "gradient", "frame": [0, 0, 1, 0.12], "fromX": 0, "fromY": 0, "toX": 0, "toY": 1,
                     "opacity": T([[0, 0], [0.1, 1]]),
                     "stops": [[0, "#c0ffffff"], [0.4, "#60000000"], [1, "#00000000"]]}]},
    ]))
    # The picture turns over about its vertical axis and shows the new one on its back.
    out.append(("Evert2.qtz", [
        {"type": "group", "visible": T([[0, 1], [0.5, 1], [0.5001, 0]], "hold"),
         "scaleX": T([[0, 1], [0.5, 0.0001]], "in"),
         "layers": [img("ImageA"), shade(T([[0, 0], [0.5, 0.6]]))]},
        {"type": "group", "visible": T([[0, 0], [0.5, 0], [0.5001, 1]], "hold"),
         "scaleX": T([[0.5, 0.0001], [1, 1]], "out"),
         "layers": [img("ImageB"), shade(T([[0.5, 0.6], [1, 0]]))]},
    ]))
    # Two doors carrying the new picture close from the sides.
    out.append(("Close3.qtz", [
        img("ImageA"),
        img("ImageB", crop=[0, 0, 0.5, 0], translateX=T([[0, -0.5], [1, 0]], "inOut")),
        img("ImageB", crop=[0.5, 0, 0, 0], translateX=T([[0, 0.5], [1, 0]], "inOut")),
        shade(T([[0, 0], [0.85, 0.35], [1, 0]]), frame=[0.495, 0, 0.01, 1]),
    ]))
    # The page peels off diagonally from the top right corner through the middle; the strip
    # inside the fold is the page's lit back.
    d = T([[0, 2.3], [1, -0.35]], "inOut")
    dc = T([[0, 2.05], [1, -0.6]], "inOut")
    half_d = T([[0, 1.15], [1, -0.175]], "inOut")
    half_dc = T([[0, 1.025], [1, -0.3]], "inOut")
    out.append(("Page Curl Mid.qtz", [
        img("ImageB"),
        img("ImageA", clip={"shape": "polygon", "points": [[0, 0], [d, 0], [0, d]]}),
        {"type": "gradient", "clip": {"shape": "polygon", "points": [[dc, 0], [d, 0], [0, d], [0, dc]]},
         "fromX": half_dc, "fromY": half_dc, "toX": half_d, "toY": half_d,
         "stops": [[0, "#ffb0b0b0"], [0.7, "#fff4f4f4"], [1, "#ffd8d8d8"]]},
    ]))
    # The old picture splits at the middle and both halves open outwards.
    out.append(("Mid Open.qtz", [
        img("ImageB", scale=T([[0, 0.9], [1, 1]], "out")),
        img("ImageA", crop=[0, 0, 0.5, 0], translateX=T([[0, 0], [1, -0.5]], "inOut")),
        img("ImageA", crop=[0.5, 0, 0, 0], translateX=T([[0, 0], [1, 0.5]], "inOut")),
    ]))
    # The old picture grows and fades while the new one settles in.
    out.append(("Zoom Dissolve.qtz", [
        img("ImageB", scale=T([[0, 0.8], [1, 1]], "out"), opacity=T([[0, 0], [1, 1]])),
        img("ImageA", scale=T([[0, 1], [1, 1.6]], "in"), opacity=T([[0, 1], [1, 0]])),
    ]))
    out.append(("Dissolve.qtz", [
        img("ImageA"),
        img("ImageB", opacity=T([[0, 0], [1, 1]])),
    ]))
    # The old picture stays inside a circle that closes on the centre.
    out.append(("Circle Close.qtz", [
        img("ImageB"),
        img("ImageA", clip={"shape": "circle", "cx": 0.5, "cy": 0.5, "r": T([[0, 1.02], [1, 0]], "in")}),
    ]))
    # The moment each thumbnail shows: both pictures in view, the movement half done.
    moments = {"Fold 1.qtz": [0.6], "Float Up.qtz": [0.35], "Furl1.qtz": [0.6], "Evert2.qtz": [0.25],
               "Close3.qtz": [0.5], "Page Curl Mid.qtz": [0.5], "Mid Open.qtz": [0.45],
               "Zoom Dissolve.qtz": [0.5], "Dissolve.qtz": [0.0, 1.0], "Circle Close.qtz": [0.6]}
    for i, (name, layers) in enumerate(out):
        base = os.path.splitext(name)[0]
        plist = {"QuartzName": name, "QuartzType": "QuartzType_Transition", "ThumbnailName": base + ".png",
                 "BestDuration": 1.5 if name != "Dissolve.qtz" else 1.0, "ThumbnailTimes": moments[name]}
        if name == "Dissolve.qtz":
            plist["ThumbnailSweep"] = True
        write("Transitions/%02d %s" % (i + 1, base), plist,
              {name: doc(base, TRANSITION_INPUTS, base_layers() + layers)})


# --- motions ----------------------------------------------------------------------------

MOTION_INPUTS = {
    "Time": {"type": "number", "default": 0},
    "Image": {"type": "image"},
    "FromInfo": {"type": "dictionary", "default": {"X": 0, "Y": 0, "Zoom": 1}},
    "ToInfo": {"type": "dictionary", "default": {"X": 0, "Y": 0, "Zoom": 1}},
    "MaskInfo": {"type": "dictionary", "default": {"X": 0, "Y": 0, "Width": 1, "Height": 1}},
}


def motion_doc(name):
    # The centre runs from the start frame's point to the end frame's; the magnification runs
    # from 1 / the end frame's zoom to 1 / the start frame's, as the motion renderer draws it.
    return doc(name, MOTION_INPUTS, [
        {"type": "solid", "color": "#000000"},
        {"type": "image", "source": {"input": "Image"}, "fit": "fill",
         "focusX": T([[0, inp("FromInfo.X")], [1, inp("ToInfo.X")]]),
         "focusY": T([[0, inp("FromInfo.Y")], [1, inp("ToInfo.Y")]]),
         "zoom": T([[0, inp("ToInfo.Zoom", invert=True)], [1, inp("FromInfo.Zoom", invert=True)]]),
         "clip": {"shape": "rect", "x": inp("MaskInfo.X"), "y": inp("MaskInfo.Y"),
                  "w": inp("MaskInfo.Width"), "h": inp("MaskInfo.Height")}},
    ])


def frame(x, y, zoom):
    return {"X": float(x), "Y": float(y), "Zoom": float(zoom)}


def motions():
    full_mask = {"X": 0.0, "Y": 0.0, "Width": 1.0, "Height": 1.0}
    items = [
        ("01 Zoom In", "ZoomIn.qtz", frame(0, 0, 0.6), frame(0, 0, 1)),
        ("02 Zoom Out", "ZoomOut.qtz", frame(0, 0, 1), frame(0, 0, 0.6)),
        ("03 Pan Left", "PanLeft.qtz", frame(0.25, 0, 0.75), frame(-0.25, 0, 0.75)),
        ("04 Pan Right", "PanRight.qtz", frame(-0.25, 0, 0.75), frame(0.25, 0, 0.75)),
        ("05 Pan Up", "PanUp.qtz", frame(0, -0.25, 0.75), frame(0, 0.25, 0.75)),
        ("06 Pan Down", "PanDown.qtz", frame(0, 0.25, 0.75), frame(0, -0.25, 0.75)),
        # From the whole picture into its upper right (the start frame takes the end's zoom).
        ("07 Zoom In Corner", "ZoomInCorner.qtz", frame(0, 0, 0.5), frame(0.3, 0.3, 1)),
        # The user's own motion: it must load last, since "Custom.qtz" names the last motion.
        ("99 Custom", "Custom.qtz", frame(0, 0, 1), frame(0, 0, 1)),
    ]
    for folder, name, start, end in items:
        base = os.path.splitext(name)[0]
        write("Motions/" + folder,
              {"QuartzName": name, "QuartzType": "QuartzType_Motion", "ThumbnailName": base + ".png",
               "BestDuration": 5.0,
               "DefaultArguments": {"FromInfo": start, "ToInfo": end, "MaskInfo": dict(full_mask)}},
              {name: motion_doc(base)})


# --- texts and subtitles ----------------------------------------------------------------

TEXT_INPUTS = {
    "Time": {"type": "number", "default": 0.5},
    "Content": {"type": "string", "default": "Your Text Here"},
    "FontName": {"type": "string", "default": "DejaVu Sans"},
    "FontSize": {"type": "number", "default": 36},
    "FontColor": {"type": "color", "default": "#ffffff"},
    "MoveIn": {"type": "number", "default": 0.2},
    "MoveOut": {"type": "number", "default": 0.8},
    "X": {"type": "number", "default": 0.5},
    "Y": {"type": "number", "default": 0.5},
}


def ramp_in(frames, ease="out"):
    return K("Time", frames, ease, rampFrom=0, rampTo=inp("MoveIn"))


def ramp_out(frames, ease="in"):
    return K("Time", frames, ease, rampFrom=inp("MoveOut"), rampTo=1)


def text_layer(**extra):
    layer = {"type": "text", "text": {"input": "Content", "default": "Your Text Here"},
             "font": {"input": "FontName"}, "fontSize": inp("FontSize"), "color": {"input": "FontColor"},
             "placement": "editor", "textX": inp("X"), "textY": inp("Y")}
    layer.update(extra)
    return layer


# Thumbnail moments of a text: its way in as a trail, then the settled text.
TRAIL = [0.01, 0.025, 0.045, 0.075, 0.5]
SETTLED = [0.5]


def texts():
    items = [
        # The fade shows as time running across the thumbnail, faint at the left.
        ("01 Fade", "Fade.qtz",
         [{"type": "group", "opacity": ramp_in([[0, 0], [1, 1]]),
           "layers": [text_layer(opacity=ramp_out([[0, 1], [1, 0]]))]}], {"ThumbnailTimes": [-0.06, 0.18],
                                                                           "ThumbnailSweep": True}),
        # Index 1 is the default of new text items: the text as set, still and fully shown.
        ("02 Plain", "Plain.qtz", [text_layer()], {"ThumbnailTimes": SETTLED}),
        ("03 Slide In", "SlideIn.qtz",
         [{"type": "group", "translateX": ramp_in([[0, -1], [1, 0]]),
           "layers": [text_layer(translateX=ramp_out([[0, 0], [1, 1]]))]}], {"ThumbnailTimes": TRAIL}),
        ("04 Zoom", "ZoomText.qtz",
         [{"type": "group", "opacity": ramp_in([[0, 0], [1, 1]]),
           "layers": [text_layer(scale=ramp_in([[0, 0.2], [1, 1]]),
                                 opacity=ramp_out([[0, 1], [1, 0]]))]}],
         # Still growing: the settled text would hide the smaller ones under it.
         {"ThumbnailTimes": [0.02, 0.04, 0.07, 0.1]}),
        ("05 Rise", "Rise.qtz",
         [{"type": "group", "translateY": ramp_in([[0, -0.15], [1, 0]]), "opacity": ramp_in([[0, 0], [1, 1]]),
           "layers": [text_layer(translateY=ramp_out([[0, 0], [1, 0.15]]),
                                 opacity=ramp_out([[0, 1], [1, 0]]))]}], {"ThumbnailTimes": TRAIL}),
        ("06 Outline", "Outline.qtz",
         [{"type": "group", "opacity": ramp_in([[0, 0], [1, 1]], "linear"),
           "layers": [text_layer(outline={"color": "#000000", "width": 0.05},
                                 shadow={"x": 0.004, "y": -0.004, "color": "#a0000000"},
                                 opacity=ramp_out([[0, 1], [1, 0]], "linear"))]}], {"ThumbnailTimes": SETTLED}),
        ("07 Spin", "Spin.qtz",
         [{"type": "group", "opacity": ramp_in([[0, 0], [1, 1]]),
           "layers": [text_layer(rotation=ramp_in([[0, -90], [1, 0]]), scale=ramp_out([[0, 1], [1, 0.01]]))]}],
         {"ThumbnailTimes": TRAIL}),
    ]
    for folder, name, layers, thumb in items:
        base = os.path.splitext(name)[0]
        plist = {"QuartzName": name, "QuartzType": "QuartzType_Text", "ThumbnailName": base + ".png",
                 "BestDuration": 6.0}
        plist.update(thumb)
        write("Texts/" + folder, plist, {name: doc(base, TEXT_INPUTS, layers)})


def subtitles():
    items = [
        ("01 Lower Third", "LowerThird.qtz",
         [{"type": "gradient", "frame": [0, 0.04, 1, 0.2], "fromX": 0, "fromY": 0.5, "toX": 1, "toY": 0.5,
           "stops": [[0, "#00000000"], [0.5, "#a0000000"], [1, "#00000000"]],
           "opacity": ramp_in([[0, 0], [1, 1]])},
          text_layer(textY=0.14, opacity=ramp_in([[0, 0], [1, 1]]))]),
        ("02 Top Title", "TopTitle.qtz", [text_layer(textY=0.88, bold=True)]),
        # The user's own subtitle: "Custom.qtz" names the last subtitle.
        ("99 Custom", "Custom.qtz", [text_layer()]),
    ]
    for folder, name, layers in items:
        base = os.path.splitext(name)[0]
        write("Subtitles/" + folder,
              {"QuartzName": name, "QuartzType": "QuartzType_Subtitle", "ThumbnailName": base + ".png",
               "BestDuration": 6.0},
              {name: doc(base, TEXT_INPUTS, layers)})


# --- slideshows -------------------------------------------------------------------------

SLIDESHOW_INPUTS = {
    "Time": {"type": "number", "default": 0},
    "BackgroundImage": {"type": "image"},
    "Images": {"type": "array"},
}

INDEX_INPUTS = {
    "Time": {"type": "number", "default": 0},
    "Count": {"type": "number", "default": 0},
}


def photo(**extra):
    layer = {"type": "image", "source": {"item": "Image"}, "fit": "fill"}
    layer.update(extra)
    return layer


def slideshow(folder, name, period, frm, to, layers, keys, under=None):
    base = os.path.splitext(name)[0]
    index_name = base + " Index.qtz"
    slots = {"period": period, "from": frm, "to": to}
    show_layers = [{"type": "solid", "color": "#000000"},
                   {"type": "image", "source": {"input": "BackgroundImage"}}] + (under or []) + layers
    index = doc(base + " Index", INDEX_INPUTS, [],
                outputs={"Indexs": dict({"type": "visibleIndexes", "count": "Count", "time": "Time"}, **slots)})
    plist = {"QuartzName": name, "QuartzIndex": index_name, "QuartzType": "QuartzType_Slideshow",
             "ThumbnailName": base + ".png", "NormalDuration": float(period)}
    plist.update(keys)
    write("Slideshows/" + folder, plist,
          {name: doc(base, SLIDESHOW_INPUTS, show_layers), index_name: index})


def replicator(period, frm, to, layers, order=None):
    r = {"type": "replicator", "array": "Images", "period": period, "from": frm, "to": to, "layers": layers}
    if order:
        r["order"] = order
    return r


def slideshows():
    # A grid of four: each photo pops into its cell and stays until the photo four later takes it.
    p = 3.0
    cell_x = K("Index", [[0, 0.04], [1, 0.52]], "hold", mod=2)
    cell_y = K("Index", [[0, 0.52], [1, 0.04]], "hold", div=2, mod=2)
    slideshow("01 Grid", "Grid.qtz", p, 0, 4 * p - 0.01, [replicator(p, 0, 4 * p - 0.01, [
        photo(frame=[cell_x, cell_y, 0.44, 0.44], scale=L([[0, 0.3], [0.6, 1]], "out"),
              opacity=L([[0, 0], [0.4, 1], [4 * p - 0.5, 1], [4 * p - 0.01, 0]]),
              border={"width": 0.008, "color": "#ffffff"}),
    ])], {"FirstRatio": 1.0, "LastRatio": 1.5, "VideoStartRatio": 0.5, "BestCount": 8, "BestDuration": 24.0})

    # A film strip running right to left.
    p = 2.0
    under = [{"type": "solid", "frame": [0, 0.22, 1, 0.56], "color": "#141414"},
             {"type": "gradient", "frame": [0, 0.22, 1, 0.56], "fromX": 0, "fromY": 1, "toX": 0, "toY": 0,
              "stops": [[0, "#30ffffff"], [0.08, "#00ffffff"], [0.92, "#00ffffff"], [1, "#30ffffff"]]}]
    holes = [{"type": "solid", "frame": [x / 20.0 + 0.01, y, 0.025, 0.04], "color": "#d8d8d8"}
             for x in range(20) for y in (0.235, 0.725)]
    slideshow("02 Film Strip", "FilmStrip.qtz", p, -4.0, 4.0, holes + [replicator(p, -4.0, 4.0, [
        photo(frame=[0.35, 0.3, 0.3, 0.4], translateX=L([[-4.0, 0.95], [4.0, -0.95]])),
    ])], {"FirstRatio": 1.0, "LastRatio": 1.0, "VideoStartRatio": 0.3, "BestCount": 9, "BestDuration": 18.0,
          # One photo in the middle of the strip, its neighbours coming and going.
          "ThumbnailTimes": [8.0]},
        under=under)

    # Prints dropped on a pile, each turned a little; the newest lies on top.
    p = 3.0
    slideshow("03 Stack of Prints", "StackOfPrints.qtz", p, 0, 4 * p, [replicator(p, 0, 4 * p, [
        photo(frame=[0.2, 0.17, 0.6, 0.66],
              rotation=K("Index", [[0, -6], [1, 4], [2, -2], [3, 7], [4, -8]], "hold", mod=5),
              translateX=K("Index", [[0, -0.05], [1, 0.06], [2, 0.0], [3, -0.07], [4, 0.04]], "hold", mod=5),
              scale=L([[0, 1.8], [0.7, 1]], "in"), opacity=L([[0, 0], [0.3, 1], [4 * p - 0.6, 1], [4 * p, 0]]),
              border={"width": 0.02, "color": "#fbfbf4"},
              shadow={"x": 0.012, "y": -0.012, "color": "#70000000"}),
    ])], {"FirstRatio": 1.0, "LastRatio": 1.5, "VideoStartRatio": 0.5, "BestCount": 7, "BestDuration": 21.0},
        under=[{"type": "gradient", "kind": "radial", "fromX": 0.5, "fromY": 0.5, "radius": 0.8,
                "stops": [[0, "#00000000"], [1, "#a0000000"]]}])

    # A mosaic of nine tiles filled one by one.
    p = 2.0
    tile_x = K("Index", [[0, 0.02], [1, 0.347], [2, 0.673]], "hold", mod=3)
    tile_y = K("Index", [[0, 0.673], [1, 0.347], [2, 0.02]], "hold", div=3, mod=3)
    slideshow("04 Mosaic", "Mosaic.qtz", p, 0, 9 * p - 0.01, [replicator(p, 0, 9 * p - 0.01, [
        photo(frame=[tile_x, tile_y, 0.307, 0.307], scaleX=L([[0, 0.01], [0.5, 1]], "out"),
              opacity=L([[0, 1], [9 * p - 0.6, 1], [9 * p - 0.01, 0]])),
    ])], {"FirstRatio": 1.0, "LastRatio": 1.5, "VideoStartRatio": 0.5, "BestCount": 9, "BestDuration": 20.0,
          # Every tile filled, before the first one fades.
          "ThumbnailTimes": [16.6]})

    # A carousel: the photo at the centre is largest, its neighbours wait at the sides.
    p = 2.5
    pos = [[-2 * p, 0.62], [-p, 0.33], [0, 0], [p, -0.33], [2 * p, -0.62]]
    size = [[-2 * p, 0.35], [-p, 0.6], [0, 1], [p, 0.6], [2 * p, 0.35]]
    fade = [[-2 * p, 0], [-1.6 * p, 1], [1.6 * p, 1], [2 * p, 0]]
    card = photo(frame=[0.27, 0.2, 0.46, 0.6], translateX=L(pos, "inOut"), scale=L(size, "inOut"),
                 opacity=L(fade), shadow={"x": 0, "y": -0.02, "color": "#90000000"})
    # The coming photos are drawn farthest first, then the passing ones, so the centre lies on top.
    slideshow("05 Carousel", "Carousel.qtz", p, -2 * p, 2 * p, [
        replicator(p, -2 * p, -0.0001, [card], order="reverse"),
        replicator(p, 0, 2 * p, [card]),
    ], {"FirstRatio": 1.0, "LastRatio": 1.0, "VideoStartRatio": 0.4, "BestCount": 6, "BestDuration": 15.0},
        under=[{"type": "gradient", "fromX": 0, "fromY": 1, "toX": 0, "toY": 0,
                "stops": [[0, "#202a3a"], [1, "#05070a"]], "opacity": 0.7}])


def main():
    if os.path.isdir(ROOT):
        shutil.rmtree(ROOT)
    transitions()
    motions()
    texts()
    subtitles()
    slideshows()


if __name__ == "__main__":
    main()
