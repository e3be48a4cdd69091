#include "audio/Sndtools.h"

#include <QTimer>
#include <QWidget>

#include "audio/Progress.h"
#include "audio/RipVerify.h"
#include "platform/codec/BladeEnc.h"
#include "platform/ui/Prompts.h"

TTools *Tools = nullptr;
int PeakLeft = 0, PeakRight = 0;

namespace {
struct TErrorName {
  int code;
  const char *name;
  bool inShort;
};
const TErrorName kErrorNames[] = {
    {-1, "BASS_ERROR_UNKNOWN", false},  {1, "BASS_ERROR_MEM", false},
    {2, "BASS_ERROR_FILEOPEN", false},  {4, "BASS_ERROR_BUFLOST", true},
    {5, "BASS_ERROR_HANDLE", true},     {6, "BASS_ERROR_FORMAT", false},
    {8, "BASS_ERROR_INIT", false},      {9, "BASS_ERROR_START", true},
    {14, "BASS_ERROR_ALREADY", false},  {20, "BASS_ERROR_ILLPARAM", false},
    {23, "BASS_ERROR_DEVICE", false},   {29, "BASS_ERROR_NOHW", true},
    {37, "BASS_ERROR_NOTAVAIL", false}, {38, "BASS_ERROR_DECODE", true},
    {41, "BASS_ERROR_FILEFORM", false}, {42, "BASS_ERROR_SPEAKER", false},
};
} // namespace

TTools::TTools(QObject *parent) : QObject(parent) {
  Tools = this;
  // No sound output (no card, no sound server): play on the silent clock,
  // without a word to the user.
  if (!AudioLib::InitOutput(1, AudioLib::OutputRate)) {
    AudioLib::InitOutput(0, AudioLib::OutputRate);
    OutputDevice = 0;
  }
  InitPlayback();
  CollectCdDrives();
  LoadEncoder(); // without it the program still plays; MP3 jobs say "Interface Error"
}

TTools::~TTools() {
  if (PlayStream) {
    AudioLib::StreamFree(PlayStream);
    PlayStream = 0;
  }
  BladeEnc::Unload();
  AudioLib::FreeOutput(); // no report of the output's after this
  AudioLib::SetEventHandler({});
  if (Tools == this)
    Tools = nullptr;
}

QString TTools::ShortErrorName(int code) {
  for (const auto &e : kErrorNames)
    if (e.code == code && e.inShort)
      return e.name;
  return {};
}

QString TTools::LongErrorName(int code) {
  for (const auto &e : kErrorNames)
    if (e.code == code)
      return e.name;
  return {};
}

void TTools::ReportError(const QString &errorName) {
  const QString text = "There was an error in the process. Error Code: \r\n" + errorName;
  Stop();
  Cancelled = true;
  if (Display.Window)
    Display.PlayTimer->stop();
  emit ErrorReported();
  // During a batch the box belongs to the progress window, which stays on
  // top: owned by the main window it could open hidden behind it.
  QWidget *owner = frmProgress && frmProgress->isVisible() ? static_cast<QWidget *>(frmProgress)
                                                           : Display.Window;
  Prompts().MessageBox(owner, text, "Process Error", TPrompts::IconError, TPrompts::ButOk);
}
