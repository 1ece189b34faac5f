"""Small MP4 files made with ffmpeg at test time, one that only looks like an MP4, and one
built to crash the reader process."""

import os
import struct
import subprocess


def make_mp4(path, seconds, frequency=440, rate=44100, channels=2):
    """An AAC track in an MP4 container: a sine tone of the given length."""
    layout = "mono" if channels == 1 else "stereo"
    subprocess.run(
        ["ffmpeg", "-nostdin", "-loglevel", "error", "-y",
         "-f", "lavfi", "-i", f"sine=frequency={frequency}:sample_rate={rate}:duration={seconds}",
         "-af", f"aformat=channel_layouts={layout}",
         "-c:a", "aac", "-b:a", "64k", path],
        check=True)
    return path


def make_book(path, seconds, chapters, frequency=440):
    """An audiobook: an AAC track with chapters, chapters being (start in seconds, title),
    each ending where the next starts. ffmpeg writes them in both forms a reader may meet
    (a Nero chapter list and a chapter track)."""
    metadata = path + ".chapters.txt"
    with open(metadata, "w", encoding="utf-8") as out:
        out.write(";FFMETADATA1\n")
        ends = [start for start, _ in chapters[1:]] + [seconds]
        for (start, title), end in zip(chapters, ends):
            out.write(f"[CHAPTER]\nTIMEBASE=1/1000\nSTART={int(start * 1000)}\nEND={int(end * 1000)}\n"
                      f"title={title}\n")
    subprocess.run(
        ["ffmpeg", "-nostdin", "-loglevel", "error", "-y",
         "-f", "lavfi", "-i", f"sine=frequency={frequency}:sample_rate=44100:duration={seconds}",
         "-i", metadata, "-map", "0:a", "-map_metadata", "1", "-map_chapters", "1",
         "-c:a", "aac", "-b:a", "64k", "-f", "mp4", path],
        check=True)
    os.remove(metadata)
    return path


def make_damaged(path):
    """A file with the MP4 extension whose content is no MP4: the list shows it as
    "Unknown" and every conversion skips it."""
    with open(path, "wb") as out:
        out.write(b"\x00\x00\x00\x18ftypisom" + os.urandom(4000))
    return path


def make_truncated(path, seconds):
    """An MP4 whose index comes first and whose audio data is cut in half: the list reads
    it as a good file, and its conversion fails halfway."""
    subprocess.run(
        ["ffmpeg", "-nostdin", "-loglevel", "error", "-y",
         "-f", "lavfi", "-i", f"sine=frequency=550:duration={seconds}",
         "-c:a", "aac", "-b:a", "64k", "-movflags", "+faststart", path],
        check=True)
    os.truncate(path, os.path.getsize(path) // 2)
    return path


def make_nested_boxes(source, path, depth=60000):
    """A copy of a playable MP4 whose moov (last in the file, as ffmpeg writes it) ends in
    a chain of `depth` udta boxes, each inside the one before: enough nesting to send
    TagLib's atom parser into a stack overflow."""
    with open(source, "rb") as original:
        data = bytearray(original.read())
    at, moov = 0, None
    while at + 8 <= len(data):
        size, kind = struct.unpack_from(">I4s", data, at)
        if kind == b"moov":
            moov = at
        if size < 8:
            raise ValueError(f"{source}: a box of size {size} at {at}")
        at += size
    if moov is None or at != len(data):
        raise ValueError(f"{source} does not end with its moov box")
    chain = b"".join(struct.pack(">I4s", (depth - level) * 8, b"udta") for level in range(depth))
    struct.pack_into(">I", data, moov, len(data) - moov + len(chain))
    with open(path, "wb") as out:
        out.write(data + chain)
    return path


def make_folder(folder, specs, damaged=()):
    """specs: (name, seconds, channels); returns the paths in the order given."""
    os.makedirs(folder, exist_ok=True)
    paths = []
    for index, (name, seconds, channels) in enumerate(specs):
        paths.append(make_mp4(os.path.join(folder, name), seconds,
                              frequency=330 + 110 * index, channels=channels))
    for name in damaged:
        paths.append(make_damaged(os.path.join(folder, name)))
    return paths


def probe_audio(path):
    """ffprobe's view of the first audio stream: codec, bit rate, channels, rate, duration."""
    result = subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", "a:0",
         "-show_entries", "stream=codec_name,bit_rate,channels,sample_rate:format=duration,bit_rate",
         "-of", "default=noprint_wrappers=1", path],
        capture_output=True, text=True, check=True)
    values = {}
    for line in result.stdout.splitlines():
        key, _, value = line.partition("=")
        values.setdefault(key, value)
    return values


def decodes_cleanly(path):
    """mpg123 decodes the whole file to nothing; returns (ok, messages)."""
    result = subprocess.run(["mpg123", "-q", "-t", path], capture_output=True, text=True)
    return result.returncode == 0 and "error" not in result.stderr.lower(), result.stderr
