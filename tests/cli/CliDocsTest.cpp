// korvane-convert's manual page and bash completion: they name every option
// the help names, the page reads without warnings, the completion completes.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "convert/CliConvert.h"

namespace {

const QString kManPage = KORVANE_SOURCE_DIR "/convert/korvane-convert.1";
const QString kCompletion = KORVANE_SOURCE_DIR "/convert/korvane-convert.bash";

// The options the help's option column names ("  -j, --jobs N   ...").
QSet<QString> HelpOptions() {
  QSet<QString> opts;
  const QRegularExpression column("^  (-\\S.*?)(?:\\s{2,}|$)", QRegularExpression::MultilineOption);
  const QRegularExpression opt("(?<![\\w-])(--?[a-z0-9][a-z0-9-]*)");
  for (const auto &line : column.globalMatch(CliConvert::HelpText({}, 4)))
    for (const auto &m : opt.globalMatch(line.captured(1)))
      opts << m.captured(1);
  return opts;
}

// What the completion offers for the words typed so far (the last one being completed).
QStringList Complete(const QStringList &words, const QString &cwd = QString()) {
  QProcess p;
  if (!cwd.isEmpty())
    p.setWorkingDirectory(cwd);
  p.start("bash", QStringList{"-c",
                              "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
                              "_korvane_convert; printf '%s\\n' \"${COMPREPLY[@]}\"",
                              "_", kCompletion, "korvane-convert"} +
                      words);
  if (!p.waitForFinished(10000) || p.exitCode() != 0)
    return {"<bash failed>"};
  QStringList l = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  l.sort();
  return l;
}

} // namespace

TEST(CliDocs, ManualPageAndCompletionNameEveryOptionOfTheHelp) {
  QFile man(kManPage);
  ASSERT_TRUE(man.open(QIODevice::ReadOnly));
  const QString page = QString::fromUtf8(man.readAll());
  const QStringList options = Complete({"-"});
  const QSet<QString> completed(options.begin(), options.end());
  const QSet<QString> help = HelpOptions();
  EXPECT_GT(help.size(), 10);
  for (const QString &o : help) {
    EXPECT_TRUE(page.contains(QString(o).replace("-", "\\-"))) << "manual page: " << o.toStdString();
    EXPECT_TRUE(completed.contains(o)) << "completion: " << o.toStdString();
  }

  QProcess groff;
  groff.start("groff", {"-man", "-ww", "-z", kManPage});
  ASSERT_TRUE(groff.waitForFinished(10000));
  EXPECT_EQ(groff.exitCode(), 0);
  EXPECT_EQ(groff.readAllStandardError(), QByteArray());
}

TEST(CliDocs, CompletionOffersTheValuesOfEachOption) {
  QTemporaryDir dir;
  QFile(dir.filePath("song.wav")).open(QIODevice::WriteOnly);
  QDir(dir.path()).mkdir("songs");
  const struct {
    QStringList words;
    QStringList offered;
  } cases[] = {
      {{"--bit"}, {"--bitrate", "--bits"}},
      {{"--no-c"}, {"--no-crc"}},
      {{"--to", ""}, {"flac", "m4a", "mp3", "opus", "wav"}},
      {{"--vbr", "9"}, {"9"}},
      {{"--bitrate", "3"}, {"320"}},
      {{"-o", "so"}, {"songs"}},            // folders only
      {{"-q", "so"}, {"song.wav", "songs"}}, // files and folders
  };
  for (const auto &c : cases)
    EXPECT_EQ(Complete(c.words, dir.path()), c.offered) << c.words.join(' ').toStdString();
}
