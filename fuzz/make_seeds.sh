#!/bin/bash
# Remakes the audio seeds of fuzz/corpus/wav_decode, mp3_decode,
# general_decode and tag_record: tiny songs in the formats the decoders take
# and with the tags the tag reader reads (sox, lame and ffmpeg are in the
# build's packages).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wav=$here/corpus/wav_decode
mp3=$here/corpus/mp3_decode
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$wav" "$mp3"

sine() { # seconds rate channels -> a 16-bit WAV in $tmp/sine.wav
  sox -n -r "$2" -c "$3" -b 16 "$tmp/sine.wav" synth "$1" sine 441 vol 0.5
}

sine 0.01 44100 2; sox "$tmp/sine.wav" "$wav/pcm16-stereo-44100.wav"
sine 0.05 8000 1;  sox "$tmp/sine.wav" -b 8 -e unsigned "$wav/pcm8-mono-8000.wav"
sine 0.01 48000 1; sox "$tmp/sine.wav" -b 24 "$wav/pcm24-mono-48000.wav"
sine 0.01 22050 2; sox "$tmp/sine.wav" -b 32 -e float "$wav/float-stereo-22050.wav"
sine 0.1 8000 1;   sox "$tmp/sine.wav" -e ima-adpcm "$wav/ima-adpcm-8000.wav"
sine 0.1 8000 1;   sox "$tmp/sine.wav" -e ms-adpcm "$wav/ms-adpcm-8000.wav"
sine 0.05 8000 1;  sox "$tmp/sine.wav" -e u-law "$wav/ulaw-8000.wav"
sine 0.1 8000 1;   sox "$tmp/sine.wav" -e gsm-full-rate "$wav/gsm-8000.wav"
sine 0.005 44100 6; sox "$tmp/sine.wav" "$wav/pcm16-6ch-extensible.wav"

# RF64 and Wave64 of the first one's samples, headers written by hand.
python3 - "$wav/pcm16-stereo-44100.wav" "$wav" <<'PY'
import struct, sys
src, out = sys.argv[1], sys.argv[2]
b = open(src, 'rb').read()
i = b.index(b'data')
pcm = b[i + 8:i + 8 + struct.unpack('<I', b[i + 4:i + 8])[0]]
fmt = struct.pack('<HHIIHH', 1, 2, 44100, 176400, 4, 16)
ds64 = struct.pack('<QQQI', 4 + 36 + 8 + 24 + 8 + len(pcm), len(pcm), len(pcm) // 4, 0)
open(out + '/pcm16-rf64.wav', 'wb').write(
    b'RF64' + struct.pack('<I', 0xFFFFFFFF) + b'WAVE' + b'ds64' + struct.pack('<I', 28) + ds64 +
    b'fmt ' + struct.pack('<I', 16) + fmt + b'data' + struct.pack('<I', 0xFFFFFFFF) + pcm)
riff = b'riff\x2e\x91\xcf\x11\xa5\xd6\x28\xdb\x04\xc1\x00\x00'
wave = b'wave\xf3\xac\xd3\x11\x8c\xd1\x00\xc0\x4f\x8e\xdb\x8a'
fmtg = b'fmt \xf3\xac\xd3\x11\x8c\xd1\x00\xc0\x4f\x8e\xdb\x8a'
datag = b'data\xf3\xac\xd3\x11\x8c\xd1\x00\xc0\x4f\x8e\xdb\x8a'
body = wave + fmtg + struct.pack('<Q', 24 + len(fmt)) + fmt + datag + struct.pack('<Q', 24 + len(pcm)) + pcm
open(out + '/pcm16-w64.wav', 'wb').write(riff + struct.pack('<Q', 24 + len(body)) + body)
PY

sine 0.1 44100 2; lame --quiet -b 128 "$tmp/sine.wav" "$mp3/cbr128-stereo-44100.mp3"
sine 0.1 44100 2; lame --quiet -t -b 64 "$tmp/sine.wav" "$mp3/cbr64-no-info-header.mp3"
sine 0.1 44100 2; lame --quiet -V 9 "$tmp/sine.wav" "$mp3/vbr-stereo-44100.mp3"
sine 0.1 22050 1; lame --quiet -b 32 "$tmp/sine.wav" "$mp3/mpeg2-mono-22050.mp3"
sine 0.2 8000 1;  lame --quiet -b 8 "$tmp/sine.wav" "$mp3/mpeg25-mono-8000.mp3"
sine 0.1 44100 2; lame --quiet -b 96 --tt Title --ta Artist --add-id3v2 "$tmp/sine.wav" "$mp3/id3v2-tagged.mp3"
sine 0.1 44100 2; lame --quiet --freeformat -b 200 "$tmp/sine.wav" "$mp3/free-format.mp3"
# Past the sizes the MP3 reader handles apart: an ID3v2 tag over 16 KB (a
# cover's worth of padding), and the first frame after nearly 64 KiB of junk.
python3 - "$mp3/cbr128-stereo-44100.mp3" "$mp3" <<'PY'
import sys
src, out = sys.argv[1], sys.argv[2]
frames = open(src, 'rb').read()
def syncsafe(n):
    return bytes([(n >> 21) & 0x7f, (n >> 14) & 0x7f, (n >> 7) & 0x7f, n & 0x7f])
title = b'\x00' + b'Long Tag'
body = b'TIT2' + len(title).to_bytes(4, 'big') + b'\x00\x00' + title
body += bytes(20000 - len(body))
open(out + '/id3v2-20k-tag.mp3', 'wb').write(b'ID3\x03\x00\x00' + syncsafe(len(body)) + body + frames)
junk = bytes((i * 7 + 3) & 0x7f for i in range(65000))  # no frame sync in it
open(out + '/junk-64k-before-frames.mp3', 'wb').write(junk + frames)
PY

# Tagged songs for tag_record: each tag kind and text encoding once, small.
tags=$here/corpus/tag_record
mkdir -p "$tags"
cp "$mp3/id3v2-tagged.mp3" "$tags/lame-id3v2.mp3"
python3 - "$tags" <<'PY'
import struct, sys
out = sys.argv[1]
audio = (b'\xff\xfb\x90\x00' + bytes(413)) * 2
def syncsafe(n): return bytes([(n >> 21) & 127, (n >> 14) & 127, (n >> 7) & 127, n & 127])
def frame(v, fid, body):
    if v == 2: return fid + len(body).to_bytes(3, 'big') + body
    return fid + (syncsafe(len(body)) if v == 4 else struct.pack('>I', len(body))) + b'\0\0' + body
def id3v2(v, frames): return b'ID3' + bytes([v, 0, 0]) + syncsafe(len(frames)) + frames
def text(enc, s):
    return bytes([enc]) + {0: lambda: s.encode('latin-1'), 1: lambda: b'\xff\xfe' + s.encode('utf-16-le'),
                           2: lambda: s.encode('utf-16-be'), 3: lambda: s.encode('utf-8')}[enc]()
def chunk(cid, body): return cid + struct.pack('<I', len(body)) + body + (b'\0' if len(body) % 2 else b'')
def save(name, b): open(out + '/' + name, 'wb').write(b)
save('id3v22-latin1.mp3', id3v2(2, frame(2, b'TT2', text(0, 'Caf\xe9')) + frame(2, b'TP1', text(0, 'Artist')) +
                                 frame(2, b'TRK', text(0, '3/9'))) + audio)
save('id3v23-utf16.mp3', id3v2(3, frame(3, b'TIT2', text(1, 'T\u00eftle')) + frame(3, b'TALB', text(1, 'Album'))) + audio)
save('id3v24-utf8-utf16be.mp3', id3v2(4, frame(4, b'TIT2', text(3, '\u661f')) + frame(4, b'TPE1', text(2, 'Be'))) + audio)
v1 = b'TAG' + b'Title'.ljust(30, b'\0') + b'Artist'.ljust(30, b'\0') + b'Album'.ljust(30, b'\0') + b'2001' + bytes(29) + b'\x05\xff'
save('id3v1.mp3', audio + v1)
items = b''.join(struct.pack('<II', len(v), 0) + k + b'\0' + v for k, v in [(b'Title', b'Ape'), (b'Track', b'2')])
ape = lambda flags: b'APETAGEX' + struct.pack('<IIII', 2000, len(items) + 32, 2, flags) + bytes(8)
save('ape-and-id3v1.mp3', audio + ape(0xA0000000) + items + ape(0x80000000) + v1)
fmt = struct.pack('<HHIIHH', 1, 2, 44100, 176400, 4, 16)
info = chunk(b'LIST', b'INFO' + chunk(b'INAM', b'Name\0') + chunk(b'IART', b'Artist\0') + chunk(b'IPRT', b'4\0'))
id3 = chunk(b'id3 ', id3v2(3, frame(3, b'TIT2', text(0, 'Id3 in wav'))))
body = b'WAVE' + chunk(b'fmt ', fmt) + chunk(b'data', bytes(64)) + info + id3
save('wav-info-id3.wav', b'RIFF' + struct.pack('<I', len(body)) + body)
PY
# A twentieth of a second in each container of the general decoder.
general=$here/corpus/general_decode
mkdir -p "$general"
sine 0.05 44100 2
for spec in "aac.m4a -c:a aac -b:a 32k" "alac.m4a -c:a alac" "vorbis.ogg -c:a libvorbis -q:a 0" \
    "opus.opus -c:a libopus -b:a 16k" "wavpack.wv -c:a wavpack" "aiff.aiff" "wma.wma -c:a wmav2 -b:a 32k" \
    "adts.aac -c:a aac -b:a 32k" "mono-22050.ogg -ac 1 -ar 22050 -c:a libvorbis -q:a 0"; do
  set -- $spec
  name=$1; shift
  ffmpeg -v error -y -i "$tmp/sine.wav" "$@" -metadata title=Seed "$general/$name"
done

ls -l "$wav" "$mp3" "$general" "$tags"
