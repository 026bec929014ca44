#!/usr/bin/env python3
"""Makes our skins from the descriptions in skins.py.

    python3 tools/skin-art/make_skins.py [--preview DIR]

Writes, for every skin, its master image "MASTER.BMP", the title-bar button
picture "BUTTONHUGE.PNG" and its description "Options.dat":
  - the internal skin packed into Skins/Data/InternalSkin/<file>.asz;
  - the shipped skins into Skins/Shipped/: a folder skin as a folder, a
    packed skin as "<name>.asz".
The output is the same on every run. With --preview, PNG pictures of each
master image (scaled up) are written to DIR for looking at.
"""
import os
import sys

from paint import (Canvas, circle, mix, pack_skin, rgb, ring, rounded_rect, segments, to_bytes, union,
                   write_bmp24, write_png)
from skins import SKINS

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
KEY = (255, 0, 255)


def tcolor(hex_text):
    """A colour as the description writes it: $BBGGRR."""
    r, g, b = rgb(hex_text)
    return '$%02X%02X%02X' % (b, g, r)


class Piece:
    """count state images of w x h, drawn by draw(canvas, state)."""

    def __init__(self, key, w, h, count, draw, mask_type=1, transform=None):
        self.key, self.w, self.h, self.count = key, w, h, count
        self.draw, self.mask_type, self.transform = draw, mask_type, transform
        self.x = self.y = 0

    def states(self):
        for state in range(self.count):
            c = Canvas(self.w, self.h)
            self.draw(c, state)
            yield self.transform(c) if self.transform else c

    @property
    def size(self):
        sw, sh = (self.h, self.w) if self.transform in (transpose, transpose_flip) else (self.w, self.h)
        return sw, sh

    def region(self):
        sw, sh = self.size
        return sw * self.count, sh * (self.mask_type + 1)

    def glyph_value(self):
        sw, sh = self.size
        w, h = self.region()
        return '@%04d@%04d@%04d@%04d@%d@%d' % (self.x, self.y, self.x + w, self.y + h, self.count, self.mask_type)

    def border_value(self, margins, draw_mode, border_width=0):
        w, h = self.region()
        ml, mt, mr, mb = margins
        return '^%04d^%04d^%04d^%04d^%04d^%04d^%04d^%04d^%d^%d^%d^%d' % (
            self.x, self.y, self.x + w, self.y + h, ml, mt, mr, mb, self.count, self.mask_type, draw_mode,
            border_width)


def flip_v(c):
    out = Canvas(c.width, c.height)
    out.px = [list(row) for row in reversed(c.px)]
    return out


def transpose(c):
    out = Canvas(c.height, c.width)
    out.px = [[c.px[x][y] for x in range(c.height)] for y in range(c.width)]
    return out


def transpose_flip(c):
    t = transpose(c)
    t.px = [list(reversed(row)) for row in t.px]
    return t


def box(c, fill, line, radius, width=1.0, inset=0.0):
    """A rounded box filling the canvas, with an outline."""
    outer = rounded_rect(inset, inset, c.width - inset, c.height - inset, radius)
    if line and not fill:
        c.shape(ring(outer, width), rgb(line))
    elif line:
        c.shape(outer, rgb(line))
        inner = rounded_rect(inset + width, inset + width, c.width - inset - width, c.height - inset - width,
                             max(radius - width, 0))
        if fill:
            c.shape(inner, rgb(fill))
    elif fill:
        c.shape(outer, rgb(fill))


def make_pieces(p):
    """Every picture of a skin, keyed by the name the description uses."""
    r = p['radius']
    acc = p['accent']
    tint = lambda t: '#%02X%02X%02X' % tuple(to_bytes(v) for v in mix(rgb(p['surface']), rgb(acc), t))
    pieces = {}

    def add(piece):
        pieces[piece.key] = piece

    # Push buttons: at rest, under the mouse, pressed.
    def button(c, s):
        fills = [p['raised'], tint(0.06), tint(0.14)]
        lines = [p['line'], tint(0.45), acc]
        box(c, fills[s], lines[s], r)
    add(Piece('button', 24, 24, 3, button))

    # Flat buttons of tool bars, combo boxes and menus: nothing at rest.
    def flat(c, s):
        if s:
            box(c, [None, p['hover'], p['pressed']][s], None, r)
    add(Piece('flat', 24, 24, 3, flat))

    # Edits: a line around, the accent under the text while focused.
    def edit(c, s):
        box(c, p['surface'], p['line'] if s == 0 else tint(0.5), r)
        if s:
            c.shape(rounded_rect(1, c.height - 2, c.width - 1, c.height, 0), rgb(acc))
    add(Piece('edit', 24, 24, 2, edit))

    # Plain frames: group boxes (no fill), pages, hints.
    add(Piece('group', 24, 24, 1, lambda c, s: box(c, None, p['line'], r + 2)))
    add(Piece('page', 24, 24, 1, lambda c, s: box(c, p['surface'], p['line'], r)))
    add(Piece('hint', 24, 24, 1, lambda c, s: box(c, p['hint'], p['line'], r)))
    add(Piece('sunken', 12, 12, 1, lambda c, s: box(c, p['surface'], p['line'], 0)))

    # Bars: a line on one side.
    def bar(edge):
        def draw(c, s):
            c.fill((0, 0, c.width, c.height), rgb(p['bar']))
            y = 0 if edge == 'top' else c.height - 1
            c.fill((0, y, c.width, y + 1), rgb(p['line']))
        return draw
    add(Piece('bar_top', 12, 12, 1, bar('top'), mask_type=0))
    add(Piece('bar_bottom', 12, 12, 1, bar('bottom'), mask_type=0))

    # Column headers: a line below and one on the right.
    def header(c, s):
        c.fill((0, 0, c.width, c.height), rgb([p['surface'], p['hover'], p['pressed']][s]))
        c.fill((0, c.height - 1, c.width, c.height), rgb(p['line']))
        c.fill((c.width - 1, 4, c.width, c.height - 4), rgb(p['line']))
    add(Piece('header', 16, 24, 3, header, mask_type=0))

    # The form's frame: one line and the window colour; active, inactive.
    def frame(c, s):
        c.fill((0, 0, c.width, c.height), rgb([p['strong_line'], p['line']][s]))
        c.fill((1, 1, c.width - 1, c.height - 1), rgb(p['window']))
    add(Piece('frame', 12, 12, 2, frame, mask_type=0))

    # Tabs: open towards their page; at rest, under the mouse, selected.
    def tab(c, s):
        shape = rounded_rect(0, 0, c.width, c.height + r + 2, r)
        if s == 2:
            c.shape(shape, rgb(p['line']))
            c.shape(rounded_rect(1, 1, c.width - 1, c.height + r + 2, max(r - 1, 0)), rgb(p['surface']))
            # Reaches into the margins, so that the tiled middle stays one bar.
            c.shape(rounded_rect(4, 1, c.width - 4, 3, 1), rgb(acc))
        elif s == 1:
            c.shape(rounded_rect(1, 2, c.width - 1, c.height + r + 2, r), rgb(p['hover']))
    for key, transform in (('tab_top', None), ('tab_bottom', flip_v), ('tab_left', transpose),
                           ('tab_right', transpose_flip)):
        add(Piece(key, 24, 24, 3, tab, transform=transform))

    # Scroll bars: a slim thumb, flat arrow buttons with chevrons.
    def thumb(vertical):
        def draw(c, s):
            widths = [6, 8, 8]
            colours = [p['strong_line'], p['subtext'], p['text']]
            wd = widths[s]
            if vertical:
                x0 = (c.width - wd) / 2
                c.shape(rounded_rect(x0, 2, x0 + wd, c.height - 2, wd / 2), rgb(colours[s]))
            else:
                y0 = (c.height - wd) / 2
                c.shape(rounded_rect(2, y0, c.width - 2, y0 + wd, wd / 2), rgb(colours[s]))
        return draw
    add(Piece('thumb_v', 17, 24, 3, thumb(True)))
    add(Piece('thumb_h', 24, 17, 3, thumb(False)))

    def chevron(direction, size, stroke, colours):
        def draw(c, s):
            cx, cy, d = c.width / 2, c.height / 2, size / 2
            points = {
                'down': [(cx - d, cy - d / 2), (cx, cy + d / 2), (cx + d, cy - d / 2)],
                'up': [(cx - d, cy + d / 2), (cx, cy - d / 2), (cx + d, cy + d / 2)],
                'left': [(cx + d / 2, cy - d), (cx - d / 2, cy), (cx + d / 2, cy + d)],
                'right': [(cx - d / 2, cy - d), (cx + d / 2, cy), (cx - d / 2, cy + d)],
            }[direction]
            c.shape(segments(points, stroke), rgb(colours[s]))
        return draw
    arrow_colours = [p['subtext'], p['text'], acc]
    for direction in ('up', 'down', 'left', 'right'):
        add(Piece('arrow_' + direction, 12, 12, 3, chevron(direction, 7, 1.4, arrow_colours)))
    add(Piece('combo_arrow', 16, 16, 3, chevron('down', 9, 1.4, arrow_colours)))

    # Menu items: a soft highlight under the mouse.
    add(Piece('menu_item', 24, 24, 2, lambda c, s: s and box(c, p['hover'], None, r, inset=0)))

    # Track bars: the channel (at rest, active) and the round thumb.
    def channel(c, s):
        c.shape(rounded_rect(0, 0, c.width, c.height, c.height / 2), rgb([p['strong_line'], acc][s]))
    add(Piece('channel', 16, 4, 2, channel))

    def knob(c, s):
        cx = cy = c.width / 2
        c.shape(circle(cx, cy, c.width / 2 - 0.5), rgb(p['line']))
        c.shape(circle(cx, cy, c.width / 2 - 1.5), rgb(p['surface']))
        c.shape(circle(cx, cy, [4.5, 5.5, 3.5][s]), rgb(acc))
    add(Piece('knob', 20, 20, 3, knob))

    # Progress: the track and the accent bar.
    add(Piece('gauge', 12, 6, 1, lambda c, s: c.shape(rounded_rect(0, 0, 12, 6, 3), rgb(p['line']))))
    add(Piece('progress_h', 12, 6, 1, lambda c, s: c.shape(rounded_rect(0, 0, 12, 6, 3), rgb(acc))))
    add(Piece('progress_v', 6, 12, 1, lambda c, s: c.shape(rounded_rect(0, 0, 6, 12, 3), rgb(acc))))

    # Check boxes and radio buttons: at rest, under the mouse, pressed.
    def check(mark):
        def draw(c, s):
            on = mark is not None
            if on:
                c.shape(rounded_rect(0, 0, 16, 16, 3.5), rgb(mix_hex(acc, p['text'], [0, 0.12, 0.25][s])))
                if mark == 'tick':
                    c.shape(segments([(4, 8.3), (6.8, 11), (12, 5.2)], 1.6), rgb(p['accent_text']))
                else:
                    c.shape(segments([(4.5, 8), (11.5, 8)], 1.8), rgb(p['accent_text']))
            else:
                c.shape(rounded_rect(0, 0, 16, 16, 3.5), rgb([p['strong_line'], p['text'], p['subtext']][s]))
                c.shape(rounded_rect(1, 1, 15, 15, 2.5), rgb([p['surface'], p['hover'], p['pressed']][s]))
        return draw
    add(Piece('box_checked', 16, 16, 3, check('tick')))
    add(Piece('box_unchecked', 16, 16, 3, check(None)))
    add(Piece('box_grayed', 16, 16, 3, check('dash')))

    def radio(on):
        def draw(c, s):
            if on:
                c.shape(circle(8, 8, 7.5), rgb(mix_hex(acc, p['text'], [0, 0.12, 0.25][s])))
                c.shape(circle(8, 8, [3.5, 4.2, 3.0][s]), rgb(p['accent_text']))
            else:
                c.shape(circle(8, 8, 7.5), rgb([p['strong_line'], p['text'], p['subtext']][s]))
                c.shape(circle(8, 8, 6.5), rgb([p['surface'], p['hover'], p['pressed']][s]))
        return draw
    add(Piece('radio_checked', 16, 16, 3, radio(True)))
    add(Piece('radio_unchecked', 16, 16, 3, radio(False)))

    # Title-bar buttons: at rest, under the mouse, pressed; glyphs of thin lines.
    def title_button(glyph, close=False):
        def draw(c, s):
            if s:
                back = (p['close_hover'] if s == 1 else mix_hex(p['close_hover'], '#000000', 0.15)) if close \
                    else [None, p['hover'], p['pressed']][s]
                c.fill((0, 0, c.width, c.height), rgb(back))
            colour = '#FFFFFF' if close and s else p['text']
            cx, cy = c.width / 2, c.height / 2
            c.shape(glyph(cx, cy), rgb(colour))
        return draw
    d = 5
    glyphs = {
        'close': lambda cx, cy: union(segments([(cx - d, cy - d), (cx + d, cy + d)], 1.1),
                                      segments([(cx - d, cy + d), (cx + d, cy - d)], 1.1)),
        'max': lambda cx, cy: ring(rounded_rect(cx - d, cy - d, cx + d, cy + d, 1.5), 1.0),
        'min': lambda cx, cy: segments([(cx - d, cy + 0.5), (cx + d, cy + 0.5)], 1.0),
        'norm': lambda cx, cy: union(ring(rounded_rect(cx - d, cy - d + 2, cx + d - 2, cy + d, 1.2), 1.0),
                                     segments([(cx - d + 2, cy - d + 0.5), (cx + d - 0.5, cy - d + 0.5),
                                               (cx + d - 0.5, cy + d - 2)], 1.0)),
        'help': lambda cx, cy: union(segments([(cx - 3, cy - 2.5), (cx - 2, cy - 4.5), (cx, cy - 5.2),
                                               (cx + 2, cy - 4.5), (cx + 3, cy - 2.5), (cx + 1.5, cy - 0.5),
                                               (cx, cy + 0.8), (cx, cy + 2.2)], 1.1),
                                     circle(cx, cy + 4.6, 0.9)),
    }
    for name, glyph in glyphs.items():
        add(Piece('title_' + name, 46, 30, 3, title_button(glyph, name == 'close')))

    # The size grip: six dots.
    def grip(c, s):
        for gx, gy in ((10, 2), (10, 6), (6, 6), (10, 10), (6, 10), (2, 10)):
            c.shape(circle(gx + 0.5, gy + 0.5, 1.1), rgb(p['strong_line']))
    add(Piece('grip', 13, 13, 1, grip))
    return pieces


def mix_hex(a, b, t):
    return '#%02X%02X%02X' % tuple(to_bytes(v) for v in mix(rgb(a), rgb(b), t))


def layout(pieces, width=300):
    """Places the pieces on shelves, left to right, in a fixed order."""
    x = y = shelf = 0
    for piece in pieces:
        w, h = piece.region()
        if x + w > width:
            x, y, shelf = 0, y + shelf + 1, 0
        piece.x, piece.y = x, y
        x += w + 1
        shelf = max(shelf, h)
    return width, y + shelf


def render_master(pieces):
    width, height = layout(pieces)
    master = Canvas(width, height)
    mask_rows = {}
    for piece in pieces:
        sw, sh = piece.size
        for i, state in enumerate(piece.states()):
            ox, oy = piece.x + i * sw, piece.y
            for yy in range(sh):
                for xx in range(sw):
                    r, g, b, a = state.px[yy][xx]
                    if piece.mask_type == 0:
                        a = 1.0 if a >= 0.5 else 0.0
                    master.px[oy + yy][ox + xx] = (r, g, b, a)
                    if piece.mask_type:
                        mask_rows[(ox + xx, oy + sh + yy)] = 255 - to_bytes(a * 255)

    def pixel(x, y):
        if (x, y) in mask_rows:
            m = mask_rows[(x, y)]
            return (m, m, m)
        r, g, b, a = master.px[y][x]
        return KEY if a <= 0 else (to_bytes(r), to_bytes(g), to_bytes(b))
    return width, height, pixel


def render_png_piece(piece):
    """One piece as a picture of its own (colour rows, then mask rows)."""
    sw, sh = piece.size
    w, h = piece.region()
    rows = [[(255, 0, 255, 255)] * w for _ in range(h)]
    for i, state in enumerate(piece.states()):
        for yy in range(sh):
            for xx in range(sw):
                r, g, b, a = state.px[yy][xx]
                if a > 0:
                    rows[yy][i * sw + xx] = (to_bytes(r), to_bytes(g), to_bytes(b), 255)
                m = 255 - to_bytes(a * 255)
                rows[sh + yy][i * sw + xx] = (m, m, m, 255)
    return w, h, lambda x, y: rows[y][x]


def description(p, pieces, big_button_value):
    """The description file: GLOBALINFO, then one section per window part."""
    P = pieces
    lines = []

    def section(name, **values):
        lines.append('[%s]' % name)
        for key, value in values.items():
            lines.append('%s=%s' % (key, value))
        lines.append('')

    text, window, surface = tcolor(p['text']), tcolor(p['window']), tcolor(p['surface'])
    accent = tcolor(p['accent'])
    glyph = lambda key: P[key].glyph_value()
    section('GLOBALINFO',
            VERSION='1.0', AUTHOR='Lumivarta', DESCRIPTION=p['description'],
            MASTERBITMAP='MASTER.BMP', COLOR=window, FONTCOLOR=text, HOTCOLOR=tcolor(p['hover']),
            TITLEHEIGHT=30, BORDERWIDTH=4, FORMOFFSET=0, BORDERCOLOR=tcolor(p['line']),
            SHADOW1COLOR='$000000', SHADOW1OFFSET=0, SHADOW1BLUR=-1, SHADOW1TRANSPARENCY=100,
            BISPACE=0, BIRIGHT=0, BITOP=0, BIKEEPHUE=1,
            BOXCHECKED=glyph('box_checked'), BOXUNCHECKED=glyph('box_unchecked'), BOXGRAYED=glyph('box_grayed'),
            RADIOCHECKED=glyph('radio_checked'), RADIOUNCHECKED=glyph('radio_unchecked'),
            RADIOGRAYED=glyph('radio_unchecked'),
            SMALLCHECKED=glyph('box_checked'), SMALLUNCHECKED=glyph('box_unchecked'),
            SMALLGRAYED=glyph('box_grayed'),
            BICONCLOSE=glyph('title_close'), BICONMAX=glyph('title_max'), BICONMIN=glyph('title_min'),
            BICONNORM=glyph('title_norm'), BICONHELP=glyph('title_help'),
            SICONCLOSE=glyph('title_close'), SICONMAX=glyph('title_max'), SICONMIN=glyph('title_min'),
            SICONNORM=glyph('title_norm'), SICONHELP=glyph('title_help'),
            GRIPIMAGE=glyph('grip'))
    section('FORM', COLOR=window, FONTCOLOR=text, STATES=2, HOTCOLOR=window, HOTFONTCOLOR=text,
            BORDERSMASK=P['frame'].border_value((4, 4, 4, 4), 0))
    section('DIALOG', PARENTCLASS='FORM')
    section('FORMTITLE', COLOR=window, FONTCOLOR=text, STATES=2, HOTCOLOR=window,
            HOTFONTCOLOR=tcolor(p['subtext']))
    section('CAPTION', COLOR=window, FONTCOLOR=text, TRANSPARENCY=100, STATES=1)
    section('MDIAREA', COLOR=tcolor(p['bar']), FONTCOLOR=text, STATES=1)
    button_values = dict(COLOR=tcolor(p['raised']), FONTCOLOR=text, STATES=3, HOTCOLOR=tcolor(p['raised']),
                         HOTFONTCOLOR=text, SHOWFOCUS=0, FADINGENABLED=1, FADINGITERATIONS=4,
                         BORDERSMASK=P['button'].border_value((6, 6, 6, 6), 4))
    section('BUTTON', **button_values)
    section('BUTTON_BIG', PARENTCLASS='BUTTON')
    section('BUTTON_HUGE', PARENTCLASS='BUTTON', BORDERSMASK=big_button_value)
    flat_values = dict(COLOR=window, FONTCOLOR=text, TRANSPARENCY=100, STATES=3, HOTCOLOR=tcolor(p['hover']),
                       HOTFONTCOLOR=text, HOTTRANSPARENCY=100,
                       BORDERSMASK=P['flat'].border_value((6, 6, 6, 6), 6))
    section('TOOLBUTTON', **flat_values)
    section('SPEEDBUTTON', PARENTCLASS='TOOLBUTTON')
    section('SPEEDBUTTON_SMALL', PARENTCLASS='TOOLBUTTON')
    section('WEBBUTTON', PARENTCLASS='TOOLBUTTON', FONTCOLOR=accent, HOTFONTCOLOR=accent)
    section('CHECKBOX', COLOR=window, FONTCOLOR=text, TRANSPARENCY=100, STATES=2, HOTCOLOR=window,
            HOTFONTCOLOR=text, HOTTRANSPARENCY=100)
    section('RADIOBUTTON', PARENTCLASS='CHECKBOX')
    section('GROUPBOX', COLOR=window, FONTCOLOR=text, TRANSPARENCY=100, STATES=1,
            BORDERSMASK=P['group'].border_value((8, 8, 8, 8), 0))
    section('PANEL', COLOR=window, FONTCOLOR=text, STATES=1)
    section('PANEL_LOW', COLOR=surface, FONTCOLOR=text, STATES=1,
            BORDERSMASK=P['sunken'].border_value((1, 1, 1, 1), 4))
    section('TOOLBAR', COLOR=tcolor(p['bar']), FONTCOLOR=text, STATES=1,
            BORDERSMASK=P['bar_bottom'].border_value((1, 1, 1, 1), 4))
    section('STATUSBAR', COLOR=tcolor(p['bar']), FONTCOLOR=tcolor(p['subtext']), STATES=1,
            BORDERSMASK=P['bar_top'].border_value((1, 1, 1, 1), 4))
    section('BAR', PARENTCLASS='TOOLBAR')
    section('BARPANEL', PARENTCLASS='PANEL')
    section('BARTITLE', COLOR=tcolor(p['bar']), FONTCOLOR=text, STATES=1)
    section('DRAGBAR', PARENTCLASS='BARTITLE')
    section('GRIPH', COLOR=tcolor(p['bar']), STATES=1)
    section('SPLITTER', PARENTCLASS='SPEEDBUTTON_SMALL', COLOR=window, HOTCOLOR=tcolor(p['line']))
    section('DIVIDER', COLOR=tcolor(p['line']), STATES=1)
    section('DIVIDERV', PARENTCLASS='DIVIDER')
    section('MAINMENU', COLOR=window, FONTCOLOR=text, STATES=1)
    section('MENULINE', COLOR=window, FONTCOLOR=text, STATES=2, HOTCOLOR=tcolor(p['hover']), HOTFONTCOLOR=text,
            BORDERSMASK=P['menu_item'].border_value((5, 5, 5, 5), 6))
    section('MENUITEM', COLOR=surface, FONTCOLOR=text, STATES=2, HOTCOLOR=tcolor(p['hover']), HOTFONTCOLOR=text,
            BORDERSMASK=P['menu_item'].border_value((5, 5, 5, 5), 6))
    section('ICOLINE', COLOR=surface, STATES=1)
    section('EXTRALINE', COLOR=tcolor(p['bar']), FONTCOLOR=tcolor(p['subtext']), STATES=1)
    section('SELECTION', COLOR=accent, FONTCOLOR=tcolor(p['accent_text']), STATES=2, HOTCOLOR=accent,
            HOTFONTCOLOR=tcolor(p['accent_text']))
    section('HINT', COLOR=tcolor(p['hint']), FONTCOLOR=text, STATES=1,
            BORDERSMASK=P['hint'].border_value((6, 6, 6, 6), 4))
    section('EDIT', COLOR=surface, FONTCOLOR=text, STATES=2, HOTCOLOR=surface, HOTFONTCOLOR=text,
            BORDERSMASK=P['edit'].border_value((6, 6, 6, 6), 4))
    section('ALPHAEDIT', PARENTCLASS='EDIT')
    section('COMBOBOX', PARENTCLASS='EDIT', GLYPHMASK=glyph('combo_arrow'))
    section('ALPHACOMBOBOX', PARENTCLASS='COMBOBOX')
    section('COMBOBTN', COLOR=surface, TRANSPARENCY=100, STATES=3, HOTCOLOR=tcolor(p['hover']),
            HOTTRANSPARENCY=100, BORDERSMASK=P['flat'].border_value((6, 6, 6, 6), 6))
    section('COLHEADER', COLOR=surface, FONTCOLOR=tcolor(p['subtext']), STATES=3, HOTCOLOR=tcolor(p['hover']),
            HOTFONTCOLOR=text, BORDERSMASK=P['header'].border_value((2, 2, 2, 2), 4))
    section('TRACKBAR', COLOR=window, FONTCOLOR=text, TRANSPARENCY=100, STATES=2, HOTCOLOR=window,
            HOTTRANSPARENCY=100, SLIDERCHANNEL=P['channel'].border_value((2, 2, 2, 2), 4),
            SLIDERMASK=glyph('knob'), SLIDERVMASK=glyph('knob'))
    section('GAUGE', COLOR=window, FONTCOLOR=text, STATES=1, TRANSPARENCY=100,
            BORDERSMASK=P['gauge'].border_value((3, 3, 3, 3), 4))
    section('PROGRESSH', COLOR=accent, STATES=1, BORDERSMASK=P['progress_h'].border_value((3, 3, 3, 3), 4))
    section('PROGRESSV', COLOR=accent, STATES=1, BORDERSMASK=P['progress_v'].border_value((3, 3, 3, 3), 4))
    section('PAGECONTROL', COLOR=surface, FONTCOLOR=text, STATES=1,
            BORDERSMASK=P['page'].border_value((6, 6, 6, 6), 4))
    for side in ('BOTTOM', 'LEFT', 'RIGHT'):
        section('PAGECONTROL' + side, PARENTCLASS='PAGECONTROL')
    section('TABSHEET', COLOR=surface, FONTCOLOR=text, STATES=1)
    for side, key in (('TOP', 'tab_top'), ('BOTTOM', 'tab_bottom'), ('LEFT', 'tab_left'), ('RIGHT', 'tab_right')):
        section('TAB' + side, COLOR=window, FONTCOLOR=tcolor(p['subtext']), STATES=3, HOTCOLOR=surface,
                HOTFONTCOLOR=text, BORDERSMASK=P[key].border_value((6, 6, 6, 6), 4))
    section('SCROLLBAR1H', COLOR=window, STATES=2, HOTCOLOR=window)
    section('SCROLLBAR1V', PARENTCLASS='SCROLLBAR1H')
    section('SCROLLBAR2H', PARENTCLASS='SCROLLBAR1H')
    section('SCROLLBAR2V', PARENTCLASS='SCROLLBAR1H')
    section('SCROLLSLIDERV', COLOR=window, STATES=3, HOTCOLOR=window, TRANSPARENCY=100,
            BORDERSMASK=P['thumb_v'].border_value((4, 6, 4, 6), 4))
    section('SCROLLSLIDERH', COLOR=window, STATES=3, HOTCOLOR=window, TRANSPARENCY=100,
            BORDERSMASK=P['thumb_h'].border_value((6, 4, 6, 4), 4))
    for side, key in (('TOP', 'arrow_up'), ('BOTTOM', 'arrow_down'), ('LEFT', 'arrow_left'),
                      ('RIGHT', 'arrow_right')):
        section('SCROLLBTN' + side, COLOR=window, STATES=3, HOTCOLOR=tcolor(p['hover']), TRANSPARENCY=100,
                HOTTRANSPARENCY=100, BORDERSMASK=P['flat'].border_value((6, 6, 6, 6), 6), GLYPHMASK=glyph(key))
    return '\r\n'.join(lines).encode('ascii')


def make_skin(p, kind, preview):
    pieces = make_pieces(p)
    width, height, pixel = render_master(list(pieces.values()))
    big_piece = Piece('button_huge', 48, 48, 3,
                      lambda c, s: box(c, [p['raised'], mix_hex(p['raised'], p['accent'], 0.08),
                                           mix_hex(p['raised'], p['accent'], 0.16)][s],
                                       [p['line'], mix_hex(p['surface'], p['accent'], 0.45), p['accent']][s],
                                       p['radius'] * 2))
    png_w, png_h, png_pixel = render_png_piece(big_piece)
    big_value = '!BUTTONHUGE.PNG!3!1!0!0012!0012!0012!0012!4'

    folder = os.path.join(ROOT, 'build', 'skin-art', p['file'])
    os.makedirs(folder, exist_ok=True)
    master_path = os.path.join(folder, 'MASTER.BMP')
    png_path = os.path.join(folder, 'BUTTONHUGE.PNG')
    write_bmp24(master_path, width, height, pixel)
    write_png(png_path, png_w, png_h, png_pixel)
    options = description(p, pieces, big_value)
    with open(os.path.join(folder, 'Options.dat'), 'wb') as f:
        f.write(options)
    files = [('Options.dat', options), ('MASTER.BMP', open(master_path, 'rb').read()),
             ('BUTTONHUGE.PNG', open(png_path, 'rb').read())]

    if kind == 'internal':
        target = os.path.join(ROOT, 'Skins', 'Data', 'InternalSkin')
        os.makedirs(target, exist_ok=True)
        pack_skin(os.path.join(target, p['file'] + '.asz'), files)
    elif kind == 'packed':
        target = os.path.join(ROOT, 'Skins', 'Shipped')
        os.makedirs(target, exist_ok=True)
        pack_skin(os.path.join(target, p['file'] + '.asz'), files)
    else:
        target = os.path.join(ROOT, 'Skins', 'Shipped', p['file'])
        os.makedirs(target, exist_ok=True)
        for name, data in files:
            with open(os.path.join(target, name), 'wb') as f:
                f.write(data)

    if preview:
        os.makedirs(preview, exist_ok=True)
        scale = 3
        write_png(os.path.join(preview, p['file'].replace(' ', '') + '-master.png'), width * scale, height * scale,
                  lambda x, y: pixel(x // scale, y // scale) + (255,))


def main(argv):
    preview = argv[argv.index('--preview') + 1] if '--preview' in argv else None
    for palette, kind in SKINS:
        make_skin(palette, kind, preview)


if __name__ == '__main__':
    main(sys.argv[1:])
