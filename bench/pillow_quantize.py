"""Pillow's fast octree on a PNG, the reference side of bench_quantize.

Usage: pillow_quantize.py IMAGE.png RUNS
Prints the median milliseconds of RUNS quantisations to 256 colours without dithering (the palette and
the remap together, as Pillow does them in one call) and the PSNR of the result against the image.
"""
import statistics
import sys
import time

from PIL import Image, ImageChops, ImageStat


def main():
    source = Image.open(sys.argv[1]).convert("RGB")
    runs = max(1, int(sys.argv[2]))
    times = []
    result = None
    for _ in range(runs):
        start = time.perf_counter()
        result = source.quantize(256, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE)
        times.append((time.perf_counter() - start) * 1000)
    squares = ImageStat.Stat(ImageChops.difference(source, result.convert("RGB"))).sum2
    mse = sum(squares) / (3 * source.width * source.height)
    psnr = 99.0 if mse == 0 else 10 * __import__("math").log10(255 * 255 / mse)
    print("%.4f %.4f" % (statistics.median(times), psnr))


if __name__ == "__main__":
    main()
