#!/usr/bin/python3
"""Draws the application's pictures and small icons into resources/pictures and resources/icons.

The PNGs are committed; run this again only to change them (Debian's python3-pil):
    /usr/bin/python3 scripts/draw-resource-pictures.py

Every button face shares one look: a light grey bevel, raised when off, sunk when on, a shade
darker while pressed; glyphs are dark grey and drawn at four times the size, then scaled down so
their edges are smooth at 1:1.
"""

import math
import os

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
PICTURES = os.path.join(ROOT, "pictures")
ICONS = os.path.join(ROOT, "icons")
FONTS = "/usr/share/fonts/truetype/dejavu/"

INK = (40, 40, 40, 255)
ACCENT = (0, 122, 140, 255)
WARM = (232, 120, 40, 255)
FACE = {"off": (221, 221, 221), "off-pushed": (196, 196, 196), "on": (184, 192, 200), "on-pushed": (160, 168, 178)}
LIGHT = (255, 255, 255)
SHADOW = (128, 128, 128)
DARK = (64, 64, 64)
SCALE = 4


def font(size, bold=False):
    return ImageFont.truetype(FONTS + ("DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"), size)


def bevel(width, height, state):
    """A button face: raised (off) or sunk (on), a shade darker while pressed."""
    image = Image.new("RGB", (width, height), FACE[state])
    d = ImageDraw.Draw(image)
    raised = state.startswith("off")
    top_left, bottom_right = (LIGHT, SHADOW) if raised else (SHADOW, LIGHT)
    d.rectangle([0, 0, width - 1, height - 1], outline=DARK)
    d.line([(1, height - 2), (1, 1), (width - 2, 1)], fill=top_left)
    d.line([(1, height - 2), (width - 2, height - 2), (width - 2, 1)], fill=bottom_right)
    return image


def glyph(size, draw):
    """Draws with `draw(d, s)` at SCALE × on a transparent square; s is the scaled side."""
    big = Image.new("RGBA", (size * SCALE, size * SCALE), (0, 0, 0, 0))
    draw(ImageDraw.Draw(big), size * SCALE)
    return big.resize((size, size), Image.LANCZOS)


def button(width, height, state, draw, glyph_side):
    image = bevel(width, height, state).convert("RGBA")
    mark = glyph(glyph_side, draw)
    shift = 1 if state.endswith("pushed") else 0
    image.alpha_composite(mark, ((width - glyph_side) // 2 + shift, (height - glyph_side) // 2 + shift))
    return image.convert("RGB")


def save(image, folder, name):
    image.save(os.path.join(folder, name), optimize=True)


# Tool glyphs, drawn on a square of side s (s = 80 at a 20-pixel glyph).

def move_glyph(d, s):
    c, w, a = s // 2, s // 14, s // 5
    d.line([(c, s * 0.1), (c, s * 0.9)], fill=INK, width=w)
    d.line([(s * 0.1, c), (s * 0.9, c)], fill=INK, width=w)
    for tip, base in (((c, s * 0.04), -1), ((c, s * 0.96), 1)):
        d.polygon([tip, (c - a / 1.4, tip[1] - base * a), (c + a / 1.4, tip[1] - base * a)], fill=INK)
    for tip, base in (((s * 0.04, c), -1), ((s * 0.96, c), 1)):
        d.polygon([tip, (tip[0] - base * a, c - a / 1.4), (tip[0] - base * a, c + a / 1.4)], fill=INK)


def crop_glyph(d, s):
    w = s // 10
    d.line([(s * 0.25, s * 0.05), (s * 0.25, s * 0.75), (s * 0.95, s * 0.75)], fill=INK, width=w, joint="curve")
    d.line([(s * 0.05, s * 0.25), (s * 0.75, s * 0.25), (s * 0.75, s * 0.95)], fill=INK, width=w, joint="curve")


def dropper_glyph(d, s):
    w = s // 9
    d.line([(s * 0.18, s * 0.82), (s * 0.62, s * 0.38)], fill=INK, width=w)
    d.line([(s * 0.12, s * 0.88), (s * 0.2, s * 0.8)], fill=INK, width=w // 2)
    d.ellipse([s * 0.55, s * 0.08, s * 0.92, s * 0.45], fill=INK)
    d.line([(s * 0.45, s * 0.3), (s * 0.7, s * 0.55)], fill=INK, width=w)


def defuzz_glyph(d, s):
    r = s * 0.36
    c = s / 2
    for i in range(16):
        t = i * math.pi / 8
        x, y = c + r * math.cos(t), c + r * math.sin(t)
        d.ellipse([x - s * 0.05, y - s * 0.05, x + s * 0.05, y + s * 0.05], fill=INK)
    d.ellipse([c - s * 0.16, c - s * 0.16, c + s * 0.16, c + s * 0.16], fill=INK)


def hand_glyph(d, s):
    w = s * 0.11
    for i, top in enumerate((0.22, 0.1, 0.08, 0.16)):
        x = s * (0.3 + i * 0.14)
        d.rounded_rectangle([x - w / 2, s * top, x + w / 2, s * 0.6], radius=w / 2, fill=INK)
    d.rounded_rectangle([s * 0.22, s * 0.45, s * 0.8, s * 0.92], radius=s * 0.14, fill=INK)
    d.line([(s * 0.24, s * 0.62), (s * 0.1, s * 0.45)], fill=INK, width=int(w))


def magnifier(d, s, sign):
    w = s // 10
    d.ellipse([s * 0.08, s * 0.08, s * 0.66, s * 0.66], outline=INK, width=w)
    d.line([(s * 0.58, s * 0.58), (s * 0.92, s * 0.92)], fill=INK, width=int(w * 1.6))
    c, a = s * 0.37, s * 0.15
    d.line([(c - a, c), (c + a, c)], fill=INK, width=w // 2 + 2)
    if sign == "+":
        d.line([(c, c - a), (c, c + a)], fill=INK, width=w // 2 + 2)


def zoom_glyph(d, s):
    magnifier(d, s, "+")


def alpha_glyph(d, s):
    cell = s // 5
    for y in range(5):
        for x in range(5):
            if (x + y) % 2 == 0:
                d.rectangle([x * cell, y * cell, (x + 1) * cell - 1, (y + 1) * cell - 1], fill=(150, 150, 150, 255))
    d.ellipse([s * 0.22, s * 0.22, s * 0.78, s * 0.78], fill=INK)


TOOLS = {11: move_glyph, 12: crop_glyph, 13: dropper_glyph, 14: defuzz_glyph, 15: hand_glyph, 16: zoom_glyph,
         17: alpha_glyph}
TOOL_STATES = {"off": 3000, "on": 3100, "off-pushed": 3200, "on-pushed": 3300}


def draw_tools():
    for tool, draw in TOOLS.items():
        for state, base in TOOL_STATES.items():
            save(button(28, 28, state, draw, 20), PICTURES, "tool-%d-%s.png" % (tool, state))


def play_glyph(d, s):
    d.polygon([(s * 0.22, s * 0.1), (s * 0.22, s * 0.9), (s * 0.88, s * 0.5)], fill=INK)


def pause_glyph(d, s):
    d.rectangle([s * 0.2, s * 0.12, s * 0.42, s * 0.88], fill=INK)
    d.rectangle([s * 0.58, s * 0.12, s * 0.8, s * 0.88], fill=INK)


def stop_glyph(d, s):
    d.rectangle([s * 0.2, s * 0.2, s * 0.8, s * 0.8], fill=INK)


def previous_glyph(d, s):
    d.rectangle([s * 0.14, s * 0.12, s * 0.28, s * 0.88], fill=INK)
    d.polygon([(s * 0.86, s * 0.12), (s * 0.86, s * 0.88), (s * 0.32, s * 0.5)], fill=INK)


def next_glyph(d, s):
    d.rectangle([s * 0.72, s * 0.12, s * 0.86, s * 0.88], fill=INK)
    d.polygon([(s * 0.14, s * 0.12), (s * 0.14, s * 0.88), (s * 0.68, s * 0.5)], fill=INK)


def onion(ghost):
    """A frame with, for onion skinning, the ghost of its neighbour behind it (-1 before, 1 after)."""
    def draw(d, s):
        w = s // 12
        if ghost:
            x = s * (0.05 if ghost < 0 else 0.35)
            d.rectangle([x, s * 0.1, x + s * 0.6, s * 0.7], fill=(255, 255, 255, 255), outline=(150, 150, 150, 255),
                        width=w)
        x = s * 0.2 if ghost == 0 else (s * 0.35 if ghost < 0 else s * 0.05)
        d.rectangle([x, s * 0.3, x + s * 0.6, s * 0.9], fill=(255, 255, 255, 255), outline=INK, width=w)
    return draw


def trash_glyph(d, s):
    w = s // 14
    d.rectangle([s * 0.15, s * 0.18, s * 0.85, s * 0.26], fill=INK)
    d.rectangle([s * 0.4, s * 0.08, s * 0.6, s * 0.18], outline=INK, width=w)
    d.polygon([(s * 0.22, s * 0.3), (s * 0.78, s * 0.3), (s * 0.72, s * 0.94), (s * 0.28, s * 0.94)], fill=INK)
    for x in (0.38, 0.5, 0.62):
        d.line([(s * x, s * 0.4), (s * x, s * 0.84)], fill=(221, 221, 221, 255), width=w)


def draw_document_controls():
    for name, draw in (("stop", stop_glyph), ("previous", previous_glyph), ("next", next_glyph)):
        save(button(28, 22, "off", draw, 14), PICTURES, "%s.png" % name)
        save(button(28, 22, "off-pushed", draw, 14), PICTURES, "%s-pushed.png" % name)
    for name, ghost in (("previous", -1), ("none", 0), ("next", 1)):
        for state in ("on", "on-pushed", "off", "off-pushed"):
            save(button(28, 22, state, onion(ghost), 16), PICTURES, "onion-%s-%s.png" % (name, state))
    # Titled buttons draw their title over a blank face, baseline 12 pixels down.
    save(bevel(56, 17, "off"), PICTURES, "titled-button.png")
    save(bevel(56, 17, "off-pushed"), PICTURES, "titled-button-pushed.png")
    save(button(24, 24, "off", trash_glyph, 16), PICTURES, "trash.png")
    save(button(24, 24, "off-pushed", trash_glyph, 16), PICTURES, "trash-pushed.png")


def draw_play_button():
    # 161/151 while stopped or paused (play), 165/155 while playing (pause).
    save(button(28, 22, "off", play_glyph, 14), PICTURES, "play.png")
    save(button(28, 22, "off-pushed", play_glyph, 14), PICTURES, "play-pushed.png")
    save(button(28, 22, "off", pause_glyph, 14), PICTURES, "pause.png")
    save(button(28, 22, "off-pushed", pause_glyph, 14), PICTURES, "pause-pushed.png")


def draw_row_radio():
    # The frame row's selection button, 24 × 40: a round mark, filled when the row is current.
    for state in ("on", "on-pushed", "off", "off-pushed"):
        image = bevel(24, 40, state).convert("RGBA")

        def mark(d, s, filled=state.startswith("on")):
            d.ellipse([s * 0.1, s * 0.1, s * 0.9, s * 0.9], fill=(255, 255, 255, 255), outline=INK, width=s // 10)
            if filled:
                d.ellipse([s * 0.3, s * 0.3, s * 0.7, s * 0.7], fill=INK)

        shift = 1 if state.endswith("pushed") else 0
        image.alpha_composite(glyph(14, mark), (5 + shift, 13 + shift))
        save(image.convert("RGB"), PICTURES, "row-%s.png" % state)


# The about box's pictures sit on the dialog's own grey.
DIALOG = (230, 230, 230)


def text_picture(width, height, lines, background=DIALOG):
    """Centred lines of (text, size, bold, colour)."""
    image = Image.new("RGB", (width, height), background)
    d = ImageDraw.Draw(image)
    heights = [font(size, bold).getbbox("Ag")[3] for _, size, bold, _ in lines]
    y = (height - sum(heights) - 2 * (len(lines) - 1)) // 2
    for (text, size, bold, colour), h in zip(lines, heights):
        f = font(size, bold)
        w = d.textlength(text, font=f)
        d.text(((width - w) / 2, y), text, font=f, fill=colour)
        y += h + 2
    return image


def loop_mark(d, s):
    # A strip of film bent into a ring, the program's mark.
    d.ellipse([s * 0.06, s * 0.06, s * 0.94, s * 0.94], outline=ACCENT, width=int(s * 0.16))
    for i in range(12):
        t = i * math.pi / 6
        x, y = s / 2 + s * 0.36 * math.cos(t), s / 2 + s * 0.36 * math.sin(t)
        d.rectangle([x - s * 0.025, y - s * 0.025, x + s * 0.025, y + s * 0.025], fill=(255, 255, 255, 255))
    d.polygon([(s * 0.4, s * 0.32), (s * 0.4, s * 0.68), (s * 0.68, s * 0.5)], fill=WARM)


def draw_about():
    banner = Image.new("RGBA", (300, 96), DIALOG + (255,))
    banner.alpha_composite(glyph(72, loop_mark), (12, 12))
    d = ImageDraw.Draw(banner)
    d.text((96, 22), "Kinoloop", font=font(40, True), fill=INK)
    save(banner.convert("RGB"), PICTURES, "about-banner.png")
    save(text_picture(400, 24, [("An editor for animated GIF images", 14, False, (90, 90, 90))]), PICTURES,
         "about-tagline.png")
    save(text_picture(180, 28, [("Credits", 11, True, (90, 90, 90))]), PICTURES, "about-credits-title.png")
    credits = ["Design", "Imaging", "GIF codec", "Palettes", "Frame editing", "Playback", "Import & export",
               "Pictures", "Testing"]
    lines = [("The Kinoloop contributors", True)] + [(area + ": Kinoloop team", False) for area in credits]
    lines.append(("Thanks to all who animate", False))
    for i, (text, bold) in enumerate(lines):
        assert font(10, bold).getlength(text) <= 176, text
        save(text_picture(180, 16, [(text, 10, bold, ACCENT[:3] if bold else INK[:3])]), PICTURES,
             "credit-%d.png" % (1200 + i))


# The program's icon on the desktop (taskbars, window switchers): the mark on a light rounded tile,
# at the sizes desktops ask for; transparent outside the tile.
APP_ICON_SIZES = (16, 32, 48, 64, 128)


def app_icon(size):
    s = size * SCALE
    big = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    ImageDraw.Draw(big).rounded_rectangle([s * 0.02, s * 0.02, s * 0.98, s * 0.98], radius=s * 0.2,
                                          fill=(246, 246, 246, 255), outline=(150, 150, 150, 255),
                                          width=max(SCALE, int(s * 0.03)))
    inset = int(s * 0.1)
    mark = Image.new("RGBA", (s - 2 * inset, s - 2 * inset), (0, 0, 0, 0))
    loop_mark(ImageDraw.Draw(mark), mark.width)
    big.alpha_composite(mark, (inset, inset))
    return big.resize((size, size), Image.LANCZOS)


def draw_app_icon():
    for size in APP_ICON_SIZES:
        save(app_icon(size), ICONS, "kinoloop-%d.png" % size)


# The small icon list: 16-pixel-wide icons stacked; the first is the popup arrow.
def draw_small_icons():
    image = Image.new("L", (16, 16), 255)
    d = ImageDraw.Draw(image)
    d.polygon([(4, 6), (12, 6), (8, 10)], fill=0)
    save(image.convert("1"), ICONS, "sicn128.png")


if __name__ == "__main__":
    os.makedirs(PICTURES, exist_ok=True)
    os.makedirs(ICONS, exist_ok=True)
    draw_tools()
    draw_play_button()
    draw_document_controls()
    draw_row_radio()
    draw_about()
    draw_small_icons()
    draw_app_icon()
