#!/bin/bash
# Remakes the audio seeds of fuzz/corpus/wav_decode and mp3_decode: tiny songs
# in the formats the decoders take (sox and lame are in the build's packages).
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
ls -l "$wav" "$mp3"
