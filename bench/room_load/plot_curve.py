#!/usr/bin/env python3
"""Draws the room load's scaling curve as an SVG: server CPU per delivery,
p99 latency and memory per client against the number of clients, one line
per server and rate. Input: JSON lines with server, rate, clients and the
figures (what curve.sh collects).

    python3 bench/room_load/plot_curve.py CURVE.jsonl OUT.svg
"""
import json
import math
import sys

FIGURES = [
    ("deliveries_per_s", "deliveries per second", False),
    ("server_cpu_us_per_delivery", "server CPU per delivery (µs)", False),
    ("p99_ms", "p99 delivery latency (ms, log)", True),
    ("rss_per_client_kib", "server memory per client (KiB)", False),
]
# Rate 5 dark and solid, rate 10 light and dashed.
COLOURS = {("zenvora", 5): "#1f4e8c", ("zenvora", 10): "#6fa8e0",
           ("colyseus", 5): "#b03a0e", ("colyseus", 10): "#f0a070"}
W, H, PAD_L, PAD_R, PAD_T, PAD_B, GAP = 330, 250, 58, 12, 34, 46, 20


def nice_max(v):
    if v <= 0:
        return 1
    e = 10 ** math.floor(math.log10(v))
    for m in (1, 2, 2.5, 5, 10):
        if v <= m * e:
            return m * e
    return 10 * e


def panel(out, x0, rows, key, title, log):
    counts = sorted({r["clients"] for r in rows})
    values = [r[key] for r in rows if r[key] > 0]
    if log:
        lo = 10 ** math.floor(math.log10(min(values)))
        hi = 10 ** math.ceil(math.log10(max(values)))
        def y(v):
            f = (math.log10(max(v, lo)) - math.log10(lo)) / (math.log10(hi) - math.log10(lo))
            return PAD_T + (1 - f) * (H - PAD_T - PAD_B)
        ticks = [lo * 10 ** k for k in range(int(round(math.log10(hi / lo))) + 1)]
    else:
        hi = nice_max(max(values))
        def y(v):
            return PAD_T + (1 - v / hi) * (H - PAD_T - PAD_B)
        ticks = [hi * k / 4 for k in range(5)]
    lx0, lx1 = math.log10(counts[0]), math.log10(counts[-1])
    def x(n):
        f = 0.5 if lx1 == lx0 else (math.log10(n) - lx0) / (lx1 - lx0)
        return x0 + PAD_L + f * (W - PAD_L - PAD_R)
    out.append(f'<text x="{x0 + W / 2}" y="18" text-anchor="middle" font-weight="bold">{title}</text>')
    for t in ticks:
        out.append(f'<line x1="{x0 + PAD_L}" x2="{x0 + W - PAD_R}" y1="{y(t):.1f}" y2="{y(t):.1f}" stroke="#ddd"/>')
        label = f"{t / 1000:g}k" if t >= 10000 else f"{t:g}"
        out.append(f'<text x="{x0 + PAD_L - 4}" y="{y(t) + 4:.1f}" text-anchor="end">{label}</text>')
    for n in counts:
        out.append(f'<text x="{x(n):.1f}" y="{H - PAD_B + 16}" text-anchor="middle">{n:,}</text>')
    out.append(f'<text x="{x0 + W / 2}" y="{H - 8}" text-anchor="middle">clients (log)</text>')
    for server in ("zenvora", "colyseus"):
        for rate, dash in ((5, ""), (10, "6,3")):
            pts = sorted((r["clients"], r[key]) for r in rows
                         if r["server"] == server and r["rate"] == rate and r[key] > 0)
            if not pts:
                continue
            path = " ".join(f"{x(n):.1f},{y(v):.1f}" for n, v in pts)
            out.append(f'<polyline points="{path}" fill="none" stroke="{COLOURS[(server, rate)]}" '
                       f'stroke-width="2" stroke-dasharray="{dash}"/>')
            for n, v in pts:
                out.append(f'<circle cx="{x(n):.1f}" cy="{y(v):.1f}" r="3" '
                           f'fill="{COLOURS[(server, rate)]}"/>')


def main():
    rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
    width = len(FIGURES) * (W + GAP)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{H + 30}" '
           f'font-family="sans-serif" font-size="11">',
           f'<rect width="{width}" height="{H + 30}" fill="white"/>']
    for i, (key, title, log) in enumerate(FIGURES):
        panel(out, i * (W + GAP), rows, key, title, log)
    lx = 20
    for server in ("zenvora", "colyseus"):
        for rate, dash in ((5, ""), (10, "6,3")):
            out.append(f'<line x1="{lx}" x2="{lx + 24}" y1="{H + 18}" y2="{H + 18}" '
                       f'stroke="{COLOURS[(server, rate)]}" stroke-width="2" stroke-dasharray="{dash}"/>')
            out.append(f'<text x="{lx + 28}" y="{H + 22}">{server}, rate {rate}</text>')
            lx += 150
    out.append("</svg>")
    open(sys.argv[2], "w").write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
