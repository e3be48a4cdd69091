// korvane-convert: options, help, output names and the plan of a run.
#include "convert/CliConvert.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/audio/AudioLib.h"
#include "platform/base/DataFolder.h"
#include "platform/base/FileNames.h"
#include "platform/base/NativePath.h"
#include "platform/codec/FileKind.h"
#include "settings/Regdata.h"

namespace CliConvert {
namespace {

QString FormatList(const char *separator) {
  QStringList l;
  for (const TOutputKind &k : OutputKinds())
    l << k.option;
  return l.join(separator);
}

QString BitRateList() {
  QStringList l;
  for (const int r : OfferedBitRates)
    l << QString::number(r);
  return l.join(", ");
}

// The path a file is known by for comparing: symbolic links resolved where
// the file exists.
QString Identity(const QString &path) {
  char resolved[PATH_MAX];
  if (realpath(NativePath(path).constData(), resolved))
    return PathFromNative(resolved);
  return AbsolutePath(path);
}

} // namespace

TWriteChoices StoredChoices(const TReg &reg) { return {TMp3Choice::Load(reg), LoadFlacLevel(reg)}; }

QString ParseOptions(const QStringList &args, const TWriteChoices &stored, int defaultJobs,
                     TOptions *out) {
  QCommandLineParser p;
  p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  p.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
  const QCommandLineOption to("to", "", "FORMAT"), bitrate("bitrate", "", "N"),
      vbr("vbr", "", "Q"), jobs({"j", "jobs"}, "", "N"), outDir("o", "", "DIR"),
      filesFrom("files-from", "", "FILE"), level("level", "", "N"), bits("bits", "", "N");
  p.addOptions({to, bitrate, vbr, jobs, outDir, filesFrom, level, bits});
  for (const char *flag : {"crc", "no-crc", "original", "no-original", "private", "no-private",
                           "force", "version", "replaygain", "keep-tree"})
    p.addOption(QCommandLineOption(flag));
  for (const QStringList &names : {QStringList{"q", "quiet"}, {"h", "help"}, {"r", "recursive"},
                                   {"0", "null"}})
    p.addOption(QCommandLineOption(names));
  // The log check is a mode of its own, told by the first argument; found
  // later it is no unknown option but one in the wrong place.
  for (const QString &a : args) {
    if (a == "--")
      break;
    if (a == "--check-log")
      return "--check-log goes first, before the logs: korvane-convert --check-log LOG...";
  }
  if (!p.parse(QStringList{"korvane-convert"} + args))
    return p.errorText();

  TOptions o;
  o.Out = stored;
  // MP3 as LAME makes it by default; the window keeps plain stereo unless asked.
  o.Out.Mp3.JointStereo = true;
  o.Jobs = defaultJobs;
  // Flags in the order given, so the last of --crc and --no-crc holds, and
  // the last of --bitrate and --vbr.
  QString rate;
  for (const QString &name : p.optionNames()) {
    if (name == "bitrate" || name == "vbr")
      rate = name;
    else if (name == "crc" || name == "no-crc")
      o.Out.Mp3.Crc = name == "crc";
    else if (name == "original" || name == "no-original")
      o.Out.Mp3.Original = name == "original";
    else if (name == "private" || name == "no-private")
      o.Out.Mp3.Private = name == "private";
  }
  o.Force = p.isSet("force");
  o.ReplayGain = p.isSet("replaygain");
  o.KeepTree = p.isSet("keep-tree");
  o.Quiet = p.isSet("q");
  o.Help = p.isSet("h");
  o.Version = p.isSet("version");
  o.Recursive = p.isSet("r");
  o.NulSeparated = p.isSet("0");
  if (p.isSet(to)) {
    const TOutputKind *kind = OutputKindByOption(p.values(to).last());
    if (!kind)
      return QString("--to takes %1, not '%2'").arg(FormatList(", "), p.values(to).last());
    o.To = kind->format;
  }
  if (p.isSet(bitrate)) {
    // The rate is the target's: kbit/s of Opus or AAC, or one of MP3's.
    bool ok = false;
    const int kbps = p.values(bitrate).last().toInt(&ok);
    const QString given = p.values(bitrate).last();
    if (o.To == TOutputFormat::Opus) {
      if (!ok || kbps < TWriteChoices::MinOpusKbps || kbps > TWriteChoices::MaxOpusKbps)
        return QString("--bitrate for Opus takes %1 to %2 kbit/s, not '%3'")
            .arg(TWriteChoices::MinOpusKbps).arg(TWriteChoices::MaxOpusKbps).arg(given);
      o.Out.OpusKbps = kbps;
    } else if (o.To == TOutputFormat::M4a) {
      if (!ok || kbps < TWriteChoices::MinAacKbps || kbps > TWriteChoices::MaxAacKbps)
        return QString("--bitrate for M4A takes %1 to %2 kbit/s, not '%3'")
            .arg(TWriteChoices::MinAacKbps).arg(TWriteChoices::MaxAacKbps).arg(given);
      o.Out.AacKbps = kbps;
    } else {
      if (!ok || !IsOfferedBitRate(kbps))
        return QString("--bitrate takes one of %1, not '%2'").arg(BitRateList(), given);
      o.Out.Mp3.BitRate = kbps;
    }
  }
  if (p.isSet(vbr)) {
    bool ok = false;
    const int q = p.values(vbr).last().toInt(&ok);
    if (!ok || q < TMp3Choice::MinVbr || q > TMp3Choice::MaxVbr)
      return QString("--vbr takes a quality from %1 (best) to %2 (smallest), not '%3'")
          .arg(TMp3Choice::MinVbr)
          .arg(TMp3Choice::MaxVbr)
          .arg(p.values(vbr).last());
  }
  o.Out.Mp3.Vbr = rate == "vbr" ? p.values(vbr).last().toInt() : TMp3Choice::NoVbr;
  if (p.isSet(level)) {
    bool ok = false;
    o.Out.FlacLevel = p.values(level).last().toInt(&ok);
    if (!ok || o.Out.FlacLevel < MinFlacLevel || o.Out.FlacLevel > MaxFlacLevel)
      return QString("--level takes a FLAC level from %1 (fastest) to %2 (smallest), not '%3'")
          .arg(MinFlacLevel)
          .arg(MaxFlacLevel)
          .arg(p.values(level).last());
  }
  if (p.isSet(bits)) {
    const QString b = p.values(bits).last();
    o.Out.Bits = b == "16" || b == "24" || b == "32" ? b.toInt() : -1;
    if (o.Out.Bits < 0)
      return QString("--bits takes 16, 24 or 32 (float, WAV only), not '%1'").arg(b);
    if (o.Out.Bits == 32 && o.To == TOutputFormat::Flac)
      return "--bits 32 is float, which FLAC has not: 16 or 24 with --to flac";
  }
  if (p.isSet(jobs)) {
    bool ok = false;
    o.Jobs = p.values(jobs).last().toInt(&ok);
    if (!ok || o.Jobs < 1)
      return QString("-j takes a number of jobs from 1 on, not '%1'").arg(p.values(jobs).last());
  }
  if (p.isSet(outDir)) {
    o.OutDir = p.values(outDir).last();
    if (o.OutDir.isEmpty())
      return "-o takes a folder";
  }
  if (p.isSet(filesFrom)) {
    o.FilesFrom = p.values(filesFrom).last();
    if (o.FilesFrom.isEmpty())
      return "--files-from takes a file, or - for standard input";
  } else if (o.NulSeparated) {
    return "-0 goes with --files-from";
  }
  o.Files = p.positionalArguments();
  if (o.Files.isEmpty() && o.FilesFrom.isEmpty() && !o.Help && !o.Version)
    return "no files given";
  *out = o;
  return QString();
}

QString HelpText(const TWriteChoices &stored, int defaultJobs) {
  auto onOff = [](bool b) { return b ? "on" : "off"; };
  return QString(
             "Usage: korvane-convert [options] FILE...\n"
             "Converts WAV files to MP3 and every other song file (MP3, FLAC, M4A, Ogg,\n"
             "Opus, WavPack, APE, Musepack, AIFF, WMA) to WAV, or any of them to the\n"
             "format --to names, several at once, writing each output as Korvane's\n"
             "converters do: beside its source, with the extension replaced\n"
             "(song.wav -> song.mp3).\n"
             "\n"
             "  --to %7%8the format to write (default: MP3 for a WAV file, WAV\n"
             "                     for any other, told by its content, not its name)\n"
             "  --bitrate N        MP3 bit rate in kbit/s: %1 (default %2);\n"
             "                     with --to opus 6 to 510 (default 128), with --to m4a\n"
             "                     16 to 512 (default 256)\n"
             "  --vbr Q            variable MP3 bit rate at LAME's quality Q, 0 (best) to 9\n"
             "                     (smallest), as lame -V; the last of --bitrate and --vbr\n"
             "                     holds\n"
             "  --crc, --no-crc    MP3 frames carry a CRC (default %3)\n"
             "  --original, --no-original\n"
             "                     the frame headers' Original bit (default %4)\n"
             "  --private, --no-private\n"
             "                     the frame headers' Private bit (default %5)\n"
             "  --level N          FLAC compression level, 0 (fastest) to 8 (smallest)\n"
             "                     (default %9)\n"
             "  --bits N           bits of WAV and FLAC outputs: 16, 24, or 32 for float WAV\n"
             "                     (default: the source's; a float source as 24 in FLAC)\n"
             "  -j, --jobs N       files converted at once (default %6, the number of cores)\n"
             "  -o DIR             write the outputs into DIR instead of beside each source;\n"
             "                     DIR is created (with its parents) when missing\n"
             "  -r, --recursive    a folder stands for the song files below it (named as a\n"
             "                     song: .wav, .mp3, .flac, .m4a, .ogg, .opus...); with -o,\n"
             "                     their folders are kept below DIR\n"
             "  --keep-tree        with -o, each file named (or listed) keeps its folder\n"
             "                     below DIR, so same-named files do not collide\n"
             "  --files-from FILE  also convert the files FILE names, one a line (- reads\n"
             "                     standard input), so find, xargs and parallel can feed it\n"
             "  -0, --null         the names in FILE end with NUL (find -print0)\n"
             "  --force            overwrite existing outputs (without it they are skipped)\n"
             "  -q, --quiet        say nothing but errors\n"
             "  -h, --help         show this text\n"
             "  --version          show the version\n"
             "  --replaygain       measure each song's loudness and write its ReplayGain\n"
             "                     2.0 tags (track and album gain and peak; Opus: R128) in\n"
             "                     place; an album is the songs of one folder with one\n"
             "                     album tag. With --to, the outputs are tagged instead\n"
             "  --check-log LOG... given first: say of each rip log whether it still\n"
             "                     matches the checksum line at its end, instead of\n"
             "                     converting (exit status 0 when every one does)\n"
             "\n"
             "The MP3 defaults and the FLAC compression level are Korvane's stored\n"
             "settings (its Preferences); MP3 outputs are joint stereo.\n"
             "Every tag of a source and its front cover go into its output; WAV and FLAC\n"
             "outputs keep its sample rate, channels and bits.\n"
             "Each output is written under a temporary name and renamed when complete, so\n"
             "an interrupted run leaves no file that looks finished.\n"
             "\n"
             "Exit status: 0 all converted (or skipped), 1 some files failed, 2 usage\n"
             "error, 130 interrupted.\n"
             "\n"
             "Example: korvane-convert --bitrate 320 -o ~/mp3 *.wav\n")
      .arg(BitRateList())
      .arg(stored.Mp3.BitRate)
      .arg(onOff(stored.Mp3.Crc), onOff(stored.Mp3.Original), onOff(stored.Mp3.Private))
      .arg(defaultJobs)
      .arg(FormatList("|"), QString(14 - int(FormatList("|").size()), ' '))
      .arg(stored.FlacLevel);
}

QString VersionText() { return QString("korvane-convert %1\n").arg(KORVANE_VERSION); }

QString OutputPath(const QString &source, TOutputFormat to, const QString &outDir) {
  const QString ext = OutputKind(to).ext;
  if (outDir.isEmpty())
    return ChangeFileExt(source, ext);
  return QDir(outDir).filePath(ChangeFileExt(QFileInfo(source).fileName(), ext));
}

QString TreeBelow(const QString &source) {
  QString folder = QDir::cleanPath(QFileInfo(source).path());
  // A folder above the current one is named from the root, as an absolute one is.
  if (folder == ".." || folder.startsWith("../"))
    folder = QDir::cleanPath(QFileInfo(source).absolutePath());
  while (folder.startsWith('/'))
    folder.remove(0, 1);
  return folder.isEmpty() || folder == "." ? QString() : folder + '/';
}

std::vector<TPlanned> Plan(const TOptions &opt) {
  std::vector<TPlanned> plan;
  const std::vector<TSource> given = Sources(opt.Files, opt.Recursive, opt.OutDir);
  QHash<QString, QString> sources; // identity -> as given
  for (const TSource &f : given)
    sources.insert(Identity(f.Path), f.Path);
  QHash<QString, QString> outputs; // identity -> the source writing it
  const TPathKind outDir = opt.OutDir.isEmpty() ? TPathKind::Folder : PathKind(opt.OutDir);
  // A missing one is made when the first output is written.
  const QString outDirError = outDir == TPathKind::Folder || outDir == TPathKind::Missing
                                  ? QString()
                                  : QString("the output folder %1 is not a folder").arg(opt.OutDir);

  QSet<QString> planned; // a source named twice (a.wav ./a.wav) is one file, converted once
  for (const auto &[source, below, unreadable] : given) {
    if (!unreadable.isEmpty()) {
      TPlanned job;
      job.Source = source;
      job.Error = unreadable;
      plan.push_back(job);
      continue;
    }
    const QString identity = Identity(source);
    if (planned.contains(identity))
      continue;
    planned.insert(identity);
    TPlanned job;
    job.Source = source;
    const TPathKind kind = PathKind(source);
    QFile file;
    QString why;
    QByteArray head;
    if (kind == TPathKind::Missing)
      job.Error = "no such file";
    else if (kind == TPathKind::Folder)
      job.Error = "is a folder (-r converts the songs below it)";
    else if (kind == TPathKind::Other)
      job.Error = "not a regular file";
    else if (!OpenNative(file, source, QIODevice::ReadOnly, &why))
      job.Error = "cannot be read: " + why;
    else
      head = file.read(12);
    if (!job.Error.isEmpty()) {
      plan.push_back(job);
      continue;
    }
    job.To = opt.To                    ? *opt.To
             : FileKind::IsWavHeader(head) ? TOutputFormat::Mp3
                                           : TOutputFormat::Wav;
    const QString kept = below.isEmpty() && opt.KeepTree ? TreeBelow(source) : below;
    job.Dest = OutputPath(source, job.To, opt.OutDir.isEmpty() ? QString() : opt.OutDir + '/' + kept);
    const QString dest = Identity(job.Dest);
    if (!outDirError.isEmpty())
      job.Error = outDirError;
    else if (dest == Identity(source))
      // A file named .wav that is not a WAV: say why it is not one first.
      job.Error = FileKind::IsWavHeader(head) || SourceLength(source, &job.Error) >= 0
                      ? "the output would replace its own source"
                      : job.Error;
    else if (sources.contains(dest))
      job.Error = QString("the output %1 is also a source of this run").arg(job.Dest);
    else if (outputs.contains(dest))
      job.Error = QString("the output %1 is written from %2 already").arg(job.Dest, outputs[dest]);
    else if (PathKind(job.Dest) == TPathKind::Folder)
      job.Error = QString("the output %1 is a folder").arg(job.Dest);
    else if (!opt.Force && PathKind(job.Dest) != TPathKind::Missing)
      job.Skip = true;
    if (job.Error.isEmpty())
      outputs.insert(dest, source);
    plan.push_back(job);
  }
  return plan;
}

int Main(const QStringList &args, const TReg &reg) {
  const TWriteChoices stored = StoredChoices(reg);
  const int cores = QThread::idealThreadCount();
  TOptions opt;
  const QString error = ParseOptions(args, stored, cores, &opt);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "korvane-convert: %s\nTry 'korvane-convert --help'.\n",
                 error.toLocal8Bit().constData());
    return ExitUsage;
  }
  if (opt.Help || opt.Version) {
    std::fputs((opt.Help ? HelpText(stored, cores) : VersionText()).toLocal8Bit().constData(),
               stdout);
    return ExitOk;
  }
  if (!opt.FilesFrom.isEmpty()) {
    const QString why = ReadFileList(opt.FilesFrom, opt.NulSeparated, &opt.Files);
    if (!why.isEmpty()) {
      std::fprintf(stderr, "korvane-convert: --files-from %s: %s\n",
                   opt.FilesFrom.toLocal8Bit().constData(), why.toLocal8Bit().constData());
      return ExitUsage;
    }
  }
  // The library the window of the same install keeps.
  const TProgramFolders folders = ProgramFoldersFor(ProgramFolder());
  QString why;
  if (FillDataFolder(folders, &why))
    opt.LibraryFile = folders.Data + "deflist.dat";
  else // the outputs are still made, named by their sources' own tags
    std::fprintf(stderr, "korvane-convert: %s\n", why.toLocal8Bit().constData());
  return Run(opt);
}

} // namespace CliConvert
