// korvane-convert's command line: any arguments either give a usage message
// and no options, or options a run can use as they are.
#include <QStringList>

#include "convert/CliConvert.h"
#include "fuzz/targets/FuzzTargets.h"
#include "platform/base/FileNames.h"
#include "platform/base/NativePath.h"

using namespace CliConvert;

void FuzzCliOptions(const uint8_t *data, size_t size) {
  // One argument a line, its bytes as a shell would pass them.
  QStringList args;
  for (const QByteArray &a : QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\n'))
    args << PathFromNative(a);
  TWriteChoices stored;
  stored.Mp3.BitRate = 192;
  stored.FlacLevel = 3;
  TOptions opt;
  opt.Jobs = -1; // untouched by a refused line
  const QString error = ParseOptions(args, stored, 4, &opt);
  TOptions again;
  FuzzCheck(ParseOptions(args, stored, 4, &again) == error, "the same line parses otherwise");
  if (!error.isEmpty()) {
    FuzzCheck(opt.Jobs == -1, "a refused line changes the options");
    return;
  }
  FuzzCheck(opt.Jobs >= 1, "a run of no workers");
  FuzzCheck(IsOfferedBitRate(opt.Out.Mp3.BitRate), "a bit rate the encoder is never given");
  FuzzCheck(opt.Out.FlacLevel >= MinFlacLevel && opt.Out.FlacLevel <= MaxFlacLevel,
            "a FLAC level outside libFLAC's");
  FuzzCheck(!opt.Files.isEmpty() || opt.Help || opt.Version, "a run of no files");
  FuzzCheck(again.Files == opt.Files && again.Jobs == opt.Jobs && again.OutDir == opt.OutDir,
            "the same line gives other options");
  for (const QString &f : opt.Files)
    for (const TOutputFormat to : {TOutputFormat::Wav, TOutputFormat::Mp3, TOutputFormat::Flac}) {
      const QString ext = OutputKind(to).ext, out = OutputPath(f, to, opt.OutDir);
      FuzzCheck(out.endsWith(ext), "an output without its format's extension");
      FuzzCheck(out.section('/', -1) == ChangeFileExt(f.section('/', -1), ext),
                "an output named otherwise than its source");
    }
  FuzzCheck(!HelpText(stored, 4).isEmpty(), "no help");
}
