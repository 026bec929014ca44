"""Pictures for the skin generator: anti-aliased shapes, BMP and PNG files.

A Canvas holds straight-alpha RGBA pixels as floats. Shapes are drawn from
signed distance functions, so their edges are smooth at any size.
"""
import math
import struct
import zlib


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def rgb(hex_text):
    value = int(hex_text.lstrip('#'), 16)
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(width)] for _ in range(height)]

    def over(self, x, y, color, alpha):
        """Draws color with coverage alpha over the pixel (straight alpha)."""
        if alpha <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        r, g, b, a = self.px[y][x]
        out = alpha + a * (1 - alpha)
        if out <= 0:
            return
        mixed = tuple((color[i] * alpha + (r, g, b)[i] * a * (1 - alpha)) / out for i in range(3))
        self.px[y][x] = (mixed[0], mixed[1], mixed[2], out)

    def shape(self, sdf, color, box=None):
        """Fills where the distance function is negative, half a pixel soft."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                d = sdf(x + 0.5, y + 0.5)
                cover = min(1.0, max(0.0, 0.5 - d))
                self.over(x, y, color, cover)

    def fill(self, box, color):
        x0, y0, x1, y1 = box
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.over(x, y, color, 1.0)

    def blit(self, other, dx, dy):
        for y in range(other.height):
            for x in range(other.width):
                if 0 <= x + dx < self.width and 0 <= y + dy < self.height:
                    self.px[y + dy][x + dx] = other.px[y][x]


def rounded_rect(x0, y0, x1, y1, radius):
    """Distance to a rectangle with rounded corners (edges at the given lines)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - radius
    return sdf


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def segments(points, width):
    """Distance to a polyline of the given stroke width."""
    pairs = list(zip(points, points[1:]))

    def sdf(x, y):
        best = 1e9
        for (ax, ay), (bx, by) in pairs:
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy or 1)))
            best = min(best, math.hypot(x - ax - t * vx, y - ay - t * vy))
        return best - width / 2
    return sdf


def ring(sdf, width):
    """The outline of a shape, width pixels wide inside its edge."""
    return lambda x, y: max(sdf(x, y), -sdf(x, y) - width)


def union(*sdfs):
    return lambda x, y: min(f(x, y) for f in sdfs)


def to_bytes(value):
    return max(0, min(255, int(round(value))))


def write_bmp24(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b); bottom-up rows padded to 4 bytes."""
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b'\0' * (stride - len(row))
        data += row
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a): an 8-bit RGBA PNG."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)
    ihdr = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) +
                chunk(b'IEND', b''))


def pack_skin(path, entries):
    """The packed skin: "ASzf", entry count, then name length, name, size and
    one zlib stream per entry (integers 32-bit little-endian)."""
    out = bytearray(b'ASzf') + struct.pack('<i', len(entries))
    for name, data in entries:
        encoded = name.encode('ascii')
        out += struct.pack('<i', len(encoded)) + encoded + struct.pack('<i', len(data))
        out += zlib.compress(data, 9)
    with open(path, 'wb') as f:
        f.write(out)
