#pragma once
// The shared modules fixture with sources made in its folder, and readers for
// what the jobs wrote.
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "ModulesFixture.h"
#include "audio/Progress.h"
#include "audio/Sndtools.h"
#include "platform/audio/AudioLib.h"

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// The two size fields of a WAV file's header, and its length.
struct TWavSizes {
  quint32 riff = 0, data = 0;
  qint64 fileBytes = 0;
  bool operator==(const TWavSizes &o) const {
    return riff == o.riff && data == o.data && fileBytes == o.fileBytes;
  }
};
inline std::ostream &operator<<(std::ostream &os, const TWavSizes &s) {
  return os << "{riff " << s.riff << " data " << s.data << " file " << s.fileBytes << "}";
}
inline TWavSizes WavSizes(const QString &path) {
  const QByteArray b = ReadBytes(path);
  if (b.size() < 44)
    return {0, 0, b.size()};
  return {qFromLittleEndian<quint32>(b.constData() + 4), qFromLittleEndian<quint32>(b.constData() + 40),
          b.size()};
}
// A WAV header that matches its file: the sizes say what is there.
inline TWavSizes Matching(qint64 fileBytes) {
  return {quint32(fileBytes - 8), quint32(fileBytes - 44), fileBytes};
}

// The PCM bytes our own decoder gets out of a file; -1 when it cannot open it.
inline qint64 DecodedBytes(const QString &path) {
  const AudioLib::Handle h = AudioLib::StreamCreateFile(path, AudioLib::FlagDecode);
  const qint64 n = h ? AudioLib::ChannelLengthBytes(h) : -1;
  AudioLib::StreamFree(h);
  return n;
}

// A file's samples as libsndfile reads them, at the file's own format.
struct TNativeAudio {
  int rate = 0, channels = 0, subformat = 0; // SF_FORMAT_PCM_24...
  std::vector<int> ints;     // integer files, left-justified to 32 bits
  std::vector<float> floats; // float files
  bool operator==(const TNativeAudio &) const = default;
};
inline std::ostream &operator<<(std::ostream &os, const TNativeAudio &a) {
  return os << a.rate << " Hz, " << a.channels << " channels, subformat " << a.subformat << ", "
            << a.ints.size() + a.floats.size() << " samples";
}
inline TNativeAudio NativeAudio(const QString &path) {
  SF_INFO info{};
  TNativeAudio a;
  SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (!f)
    return a;
  a.rate = info.samplerate;
  a.channels = info.channels;
  a.subformat = info.format & SF_FORMAT_SUBMASK;
  const size_t n = size_t(info.frames * info.channels);
  if (a.subformat == SF_FORMAT_FLOAT) {
    a.floats.resize(n);
    sf_readf_float(f, a.floats.data(), info.frames);
  } else {
    a.ints.resize(n);
    sf_readf_int(f, a.ints.data(), info.frames);
  }
  sf_close(f);
  return a;
}

// Frames a command-line decoder gets out of a file: "mpg123" for MP3, "sox"
// for WAV; -1 when the tool is missing or refuses the file.
inline qint64 DecodedFrames(const QString &tool, const QString &path) {
  if (QStandardPaths::findExecutable(tool).isEmpty())
    return -1;
  QProcess p;
  if (tool == "mpg123")
    p.start(tool, {"-q", "-s", "-r", "44100", "--stereo", path});
  else
    p.start(tool, {path, "-t", "raw", "-r", "44100", "-b", "16", "-c", "2", "-"});
  if (!p.waitForFinished(30000) || p.exitCode() != 0)
    return -1;
  return p.readAllStandardOutput().size() / 4;
}

// Modules: TEngineModules for the jobs themselves, TTestModules for the
// converters' dialogs, which the main window opens.
template <class Modules> class TConvertTestOf : public TModulesTestOf<Modules> {
protected:
  QString Wav(const QString &name, double seconds, int sfFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_16,
              int rate = 44100, int channels = 2) {
    TSine s;
    s.seconds = seconds;
    s.rate = rate;
    s.channels = channels;
    WriteWav(this->Path(name), s, sfFormat);
    return this->Path(name);
  }
  QString Mp3(const QString &name, double seconds) {
    TSine s;
    s.seconds = seconds;
    if (!WriteMp3(this->Path(name), s))
      ADD_FAILURE() << "no LAME library here";
    return this->Path(name);
  }
  QStringList Log() const { return frmProgress->Memo->toPlainText().split('\n'); }
  // The box texts, for the error name each report carried.
  QStringList Errors() const {
    QStringList l;
    for (const auto &s : this->prompts.shown)
      if (s.kind == "box" && s.caption == "Process Error")
        l << s.text.section("\r\n", 1);
    return l;
  }
  // Presses the progress window's Cancel as a user's click arrives: inside
  // the message pump after a block of the given job (1 = the first), once a
  // third of that job is done.
  void CancelDuringJob(int job) {
    Tools->PumpMs = 0; // a pump after every block, however fast the machine
    auto *poll = new QTimer(frmProgress); // a 0 ms timer runs at every pump
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, frmProgress, [this, job, poll] {
      const qint64 done = Tools->JobsDone;
      if (Log().filter(QRegularExpression("^-- ")).size() != job)
        return;
      if (jobStart_ < 0)
        jobStart_ = done;
      if (done - jobStart_ > frmProgress->PBCurrent->MaxBytes() / 3) {
        poll->stop();
        frmProgress->ButCancel->click();
      }
    });
    poll->start();
  }

private:
  qint64 jobStart_ = -1;
};

using ConvertTest = TConvertTestOf<TEngineModules>;
