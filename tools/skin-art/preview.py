#!/usr/bin/env python3
"""Paints a mock window from a generated skin, for looking at the art.

    python3 tools/skin-art/preview.py OUT.png [skin folder name]

Reads build/skin-art/<folder>/ (made by make_skins.py) and draws the window
parts with the skin's masks: nine-slice borders, state images, glyphs. A
rough stand-in for the program's painters, without text.
"""
import os
import struct
import sys

from paint import write_png

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def read_bmp24(path):
    data = open(path, 'rb').read()
    offset, = struct.unpack_from('<I', data, 10)
    width, height = struct.unpack_from('<ii', data, 18)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        base = offset + (height - 1 - y) * stride
        rows.append([(data[base + 3 * x + 2], data[base + 3 * x + 1], data[base + 3 * x]) for x in range(width)])
    return rows


def read_options(path):
    sections, current = {}, None
    for line in open(path, encoding='ascii').read().splitlines():
        line = line.strip()
        if line.startswith('[') and line.endswith(']'):
            current = sections.setdefault(line[1:-1], {})
        elif '=' in line and current is not None:
            key, value = line.split('=', 1)
            current[key.strip()] = value.strip()
    return sections


def colour(value):
    v = int(value[1:], 16) if value.startswith('$') else int(value)
    return (v & 255, (v >> 8) & 255, (v >> 16) & 255)


class Mask:
    def __init__(self, value):
        if value[0] == '@':
            f = [int(value[i:i + 4]) for i in (1, 6, 11, 16)]
            self.rect, self.count, self.type = f, int(value[21]), int(value[23])
            self.margins = [0, 0, 0, 0]
        else:
            f = [int(value[i:i + 4]) for i in (1, 6, 11, 16, 21, 26, 31, 36)]
            self.rect, self.margins = f[:4], f[4:]
            self.count, self.type, self.draw = int(value[41]), int(value[43]), int(value[45])
        self.iw = (self.rect[2] - self.rect[0]) // self.count
        self.ih = (self.rect[3] - self.rect[1]) // (self.type + 1)


class Painter:
    def __init__(self, folder, width, height):
        self.opt = read_options(os.path.join(folder, 'Options.dat'))
        self.master = read_bmp24(os.path.join(folder, 'MASTER.BMP'))
        self.w, self.h = width, height
        self.px = [[(255, 255, 255)] * width for _ in range(height)]

    def section(self, name):
        s = dict(self.opt.get(name, {}))
        parent = s.get('PARENTCLASS')
        while parent and parent in self.opt:
            for k, v in self.opt[parent].items():
                s.setdefault(k, v)
            parent = self.opt[parent].get('PARENTCLASS')
        return s

    def fill(self, x0, y0, x1, y1, c):
        for y in range(max(y0, 0), min(y1, self.h)):
            for x in range(max(x0, 0), min(x1, self.w)):
                self.px[y][x] = c

    def put(self, mask, sx, sy, dx, dy):
        if not (0 <= dx < self.w and 0 <= dy < self.h):
            return
        s = self.master[sy][sx]
        if s == (255, 0, 255):
            return
        if mask.type:
            m = self.master[sy + mask.ih][sx][0]
            d = self.px[dy][dx]
            s = tuple((s[i] * (255 - m) + d[i] * m) // 255 for i in range(3))
        self.px[dy][dx] = s

    def glyph(self, mask, state, x, y):
        state = min(state, mask.count - 1)
        for yy in range(mask.ih):
            for xx in range(mask.iw):
                self.put(mask, mask.rect[0] + state * mask.iw + xx, mask.rect[1] + yy, x + xx, y + yy)

    def nine(self, mask, state, x0, y0, x1, y1, centre=True):
        state = min(state, mask.count - 1)
        L, T, R, B = mask.margins
        sx0 = mask.rect[0] + state * mask.iw
        sy0 = mask.rect[1]
        cw, ch = mask.iw - L - R, mask.ih - T - B
        for y in range(y0, y1):
            if y - y0 < T:
                sy = sy0 + (y - y0)
            elif y1 - y <= B:
                sy = sy0 + mask.ih - (y1 - y)
            else:
                sy = sy0 + T + (y - y0 - T) % max(ch, 1)
            for x in range(x0, x1):
                if x - x0 < L:
                    sx = sx0 + (x - x0)
                elif x1 - x <= R:
                    sx = sx0 + mask.iw - (x1 - x)
                else:
                    if not centre and T <= y - y0 < (y1 - y0) - B:
                        continue
                    sx = sx0 + L + (x - x0 - L) % max(cw, 1)
                self.put(mask, sx, sy, x, y)

    def part(self, name, state, x0, y0, x1, y1):
        s = self.section(name)
        if s.get('TRANSPARENCY') != '100' and 'COLOR' in s:
            self.fill(x0, y0, x1, y1, colour(s['COLOR']))
        if 'BORDERSMASK' in s and s['BORDERSMASK'][0] == '^':
            m = Mask(s['BORDERSMASK'])
            if not (m.draw & 2 and state == 0):
                self.nine(m, state, x0, y0, x1, y1, centre=bool(m.draw & 4))

    def mask(self, section, key):
        return Mask(self.section(section)[key])


def paint(folder, out):
    W, H = 560, 380
    p = Painter(folder, W, H)
    g = p.section('GLOBALINFO')
    p.fill(0, 0, W, H, colour(g['COLOR']))
    p.nine(Mask(p.section('FORM')['BORDERSMASK']), 0, 0, 0, W, H, centre=False)
    # Title bar and its buttons.
    p.fill(4, 4, W - 4, 34, colour(p.section('FORMTITLE')['COLOR']))
    x = W - 4 - 46 * 3
    for key, state in (('BICONMIN', 0), ('BICONMAX', 1), ('BICONCLOSE', 1)):
        p.glyph(p.mask('GLOBALINFO', key), state, x, 4)
        x += 46
    # Menu line with one item under the mouse, tool bar with flat buttons.
    p.part('MENULINE', 0, 4, 34, W - 4, 58)
    p.part('MENUITEM', 1, 48, 36, 100, 56)
    p.part('TOOLBAR', 0, 4, 58, W - 4, 120)
    for i, state in enumerate((0, 1, 2, 0)):
        p.part('TOOLBUTTON', state, 10 + i * 70, 62, 77 + i * 70, 116)
    # Push buttons, edits, combo box.
    for i in range(3):
        p.part('BUTTON', i, 20 + i * 95, 140, 105 + i * 95, 166)
    p.part('EDIT', 0, 20, 180, 200, 204)
    p.part('EDIT', 1, 210, 180, 390, 204)
    p.part('EDIT', 0, 20, 214, 200, 238)
    p.glyph(p.mask('COMBOBOX', 'GLYPHMASK'), 0, 178, 218)
    # Check boxes and radio buttons.
    for i, key in enumerate(('BOXUNCHECKED', 'BOXCHECKED', 'BOXGRAYED')):
        p.glyph(p.mask('GLOBALINFO', key), 0, 20 + i * 28, 252)
        p.glyph(p.mask('GLOBALINFO', key), 1, 20 + i * 28, 276)
    for i, key in enumerate(('RADIOUNCHECKED', 'RADIOCHECKED')):
        p.glyph(p.mask('GLOBALINFO', key), 0, 120 + i * 28, 252)
        p.glyph(p.mask('GLOBALINFO', key), 2, 120 + i * 28, 276)
    # Group box, progress, track bar.
    p.part('GROUPBOX', 0, 210, 214, 390, 300)
    p.part('GAUGE', 0, 225, 240, 375, 246)
    p.part('PROGRESSH', 0, 225, 240, 320, 246)
    channel = p.mask('TRACKBAR', 'SLIDERCHANNEL')
    p.nine(channel, 1, 225, 268, 300, 272)
    p.nine(channel, 0, 300, 268, 375, 272)
    p.glyph(p.mask('TRACKBAR', 'SLIDERMASK'), 0, 290, 260)
    # Tabs and their page.
    p.part('PAGECONTROL', 0, 400, 158, 530, 300)
    for i, state in enumerate((2, 1, 0)):
        p.part('TABTOP', state, 400 + i * 44, 134, 444 + i * 44, 159)
    # Scroll bar at the right edge of the page.
    p.part('SCROLLBAR1V', 0, 512, 160, 529, 298)
    p.glyph(p.mask('SCROLLBTNTOP', 'GLYPHMASK'), 0, 514, 162)
    p.glyph(p.mask('SCROLLBTNBOTTOM', 'GLYPHMASK'), 0, 514, 284)
    p.part('SCROLLSLIDERV', 1, 512, 178, 529, 230)
    # A column header row, a hint, the status bar with its grip.
    for i, state in enumerate((0, 1, 2)):
        p.part('COLHEADER', state, 20 + i * 100, 310, 120 + i * 100, 334)
    p.part('HINT', 0, 400, 310, 530, 340)
    p.part('STATUSBAR', 0, 4, H - 28, W - 4, H - 4)
    p.glyph(p.mask('GLOBALINFO', 'GRIPIMAGE'), 0, W - 4 - 13, H - 4 - 13)
    scale = 2
    write_png(out, W * scale, H * scale, lambda x, y: p.px[y // scale][x // scale] + (255,))


if __name__ == '__main__':
    name = sys.argv[2] if len(sys.argv) > 2 else 'LumivartaLight'
    paint(os.path.join(ROOT, 'build', 'skin-art', name), sys.argv[1])
