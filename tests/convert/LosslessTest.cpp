// Lossless outputs keep the source's rate, channels and bits sample for
// sample: 8, 16 and 24-bit integers, 32-bit floats, more than two channels
// with their layout. An MP3 takes a rate MP3 has and at most two channels,
// and the log says what was changed.
#include <QtEndian>
#include <gtest/gtest.h>

#include "ConvertFixture.h"
#include "Mp3Frames.h"

namespace {

struct TSource {
  const char *name;
  int format, rate, channels;
  uint32_t mask; // 0: the usual layout
};

class Lossless : public ConvertTest {
protected:
  // Samples that use every bit of their format: a sine with a ramp in its
  // low bits, each channel its own.
  QString Make(const TSource &s) {
    SF_INFO info{};
    info.samplerate = s.rate;
    info.channels = s.channels;
    info.format = s.format;
    SNDFILE *f = sf_open(QFile::encodeName(Path(s.name)).constData(), SFM_WRITE, &info);
    EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
    if (!f)
      return Path(s.name);
    if (s.mask) {
      std::vector<int> map;
      for (const auto &[bit, position] : {std::pair{0x1u, SF_CHANNEL_MAP_LEFT}, {0x2u, SF_CHANNEL_MAP_RIGHT},
                                          {0x8u, SF_CHANNEL_MAP_LFE}, {0x100u, SF_CHANNEL_MAP_REAR_CENTER}})
        if (s.mask & bit)
          map.push_back(position);
      sf_command(f, SFC_SET_CHANNEL_MAP_INFO, map.data(), int(map.size() * sizeof(int)));
    }
    const int frames = s.rate / 10;
    const bool isFloat = (s.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
    std::vector<int> ints(size_t(frames * s.channels));
    std::vector<float> floats(ints.size());
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < s.channels; ++c) {
        const double x = 0.8 * std::sin(2 * M_PI * (300 + 100 * c) * i / s.rate);
        ints[size_t(i * s.channels + c)] = int(x * 2147483647.0) ^ (i * 0x1111 & 0xFFFF);
        floats[size_t(i * s.channels + c)] = float(x * 1.3) + float(i) * 1e-7f; // past full scale too
      }
    if (isFloat)
      sf_writef_float(f, floats.data(), frames);
    else
      sf_writef_int(f, ints.data(), frames);
    sf_close(f);
    return Path(s.name);
  }
  static quint16 U16At(const QByteArray &b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
  static quint32 U32At(const QByteArray &b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
};

const TSource kSources[] = {
    {"u8-mono-22k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1, 0},
    {"s16-stereo-48k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 0},
    {"s24-stereo-96k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 2, 0},
    {"s24-5.1-48k.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 48000, 6, 0},
    {"s16-quad-odd.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 44100, 4, 0x10B},
    {"f32-stereo-44k.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 0},
    {"s24-stereo-96k.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 2, 0},
    {"s16-5.1-44k.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 6, 0},
};

} // namespace

TEST_F(Lossless, WavAndFlacOutputsHoldTheSourcesSamplesAtTheirOwnFormat) {
  for (const TSource &s : kSources) {
    SCOPED_TRACE(s.name);
    const QString source = Make(s);
    const TNativeAudio in = NativeAudio(source);
    ASSERT_GT(in.ints.size() + in.floats.size(), 0u);
    const bool isFloat = !in.floats.empty();

    ASSERT_TRUE(Tools->ConvertFile(source, Path("out.wav"), "WAV", TOutputFormat::Wav, {}));
    TNativeAudio wav = NativeAudio(Path("out.wav"));
    EXPECT_EQ(wav, in) << "WAV: the same rate, channels, sample format and samples";
    const QByteArray head = ReadBytes(Path("out.wav"));
    const bool extensible = s.channels > 2 || s.mask || (!isFloat && (s.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24);
    EXPECT_EQ(U16At(head, 20), extensible ? 0xFFFE : isFloat ? 3 : 1) << "the format tag";
    if (extensible) {
      const uint32_t usual[] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F};
      EXPECT_EQ(U32At(head, 40), s.mask ? s.mask : usual[s.channels]) << "the speaker layout";
    }

    ASSERT_TRUE(Tools->ConvertFile(source, Path("out.flac"), "WAV", TOutputFormat::Flac, {}));
    const TNativeAudio flac = NativeAudio(Path("out.flac"));
    EXPECT_EQ(flac.rate, in.rate);
    EXPECT_EQ(flac.channels, in.channels);
    if (isFloat) {
      // 24-bit integers, rounded and clipped to full scale.
      EXPECT_EQ(flac.subformat, SF_FORMAT_PCM_24);
      ASSERT_EQ(flac.ints.size(), in.floats.size());
      for (size_t i = 0; i < in.floats.size(); ++i)
        ASSERT_EQ(flac.ints[i] >> 8, ToInteger(in.floats[i], 24)) << "sample " << i;
    } else {
      EXPECT_EQ(flac.ints, in.ints) << "FLAC: the same samples";
    }
  }
  EXPECT_TRUE(Boxes().isEmpty()) << Errors().join(", ").toStdString();
}

TEST_F(Lossless, ChosenBitsAreTheOutputsOwn) {
  const QString source = Make({"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 0});
  const TNativeAudio in = NativeAudio(source);
  const struct {
    const char *out;
    TOutputFormat format;
    int bits, subformat;
  } cases[] = {{"16.flac", TOutputFormat::Flac, 16, SF_FORMAT_PCM_16},
               {"24.wav", TOutputFormat::Wav, 24, SF_FORMAT_PCM_24},
               {"16.wav", TOutputFormat::Wav, 16, SF_FORMAT_PCM_16}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.out);
    TWriteChoices choices;
    choices.Bits = c.bits;
    ASSERT_TRUE(Tools->ConvertFile(source, Path(c.out), "WAV", c.format, choices));
    const TNativeAudio out = NativeAudio(Path(c.out));
    EXPECT_EQ(out.subformat, c.subformat);
    ASSERT_EQ(out.ints.size(), in.floats.size());
    for (size_t i = 0; i < in.floats.size(); ++i)
      ASSERT_EQ(out.ints[i] >> (32 - c.bits), ToInteger(in.floats[i], c.bits)) << "sample " << i;
  }
}

TEST_F(Lossless, AnMp3TakesAnMp3RateAndStereoAndTheLogSaysSo) {
  const struct {
    TSource source;
    int rate, mode; // MPEG mode: 0 stereo, 3 mono
    const char *notice;
  } cases[] = {
      {{"hires.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 96000, 6, 0}, 48000, 0,
       " resampled from 96000 Hz to 48000 Hz, 6 channels mixed down to stereo"},
      {{"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 0}, 44100, 3,
       " resampled from 22050 Hz to 44100 Hz"},
      {{"plain.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 0}, 48000, 0, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.source.name);
    frmProgress->Memo->clear();
    const QString source = Make(c.source);
    ASSERT_TRUE(Tools->ConvertFile(source, Path("out.mp3"), "WAV", TOutputFormat::Mp3, {}));
    const std::vector<TMp3Frame> frames = Mp3Frames(ReadBytes(Path("out.mp3")));
    ASSERT_GT(frames.size(), 2u);
    EXPECT_EQ(frames.back().rateHz, c.rate);
    EXPECT_EQ(frames.back().mode, c.mode);
    EXPECT_EQ(Log().filter(" resampled ").value(0), c.notice ? c.notice : "");
    // The length: a tenth of a second at the new rate, within one frame.
    EXPECT_NEAR(double(DecodedBytes(Path("out.mp3"))) / 4, 4410, 1152);
  }
}
