#include "TestHelpers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "audio/AudioWriter.h"
#include <QThread>

#include "app/Application.h"


int TScriptedPrompts::MessageBox(QWidget *owner, const QString &text, const QString &caption,
                                 Icon icon, Buttons) {
  shown.push_back({"box", caption, text, icon, owner});
  if (whileBoxShows)
    whileBoxShows();
  if (boxAnswers.empty())
    return AnsOk;
  int a = boxAnswers.front();
  boxAnswers.pop_front();
  return a;
}

int TScriptedPrompts::Choose(QWidget *owner, const QString &text, const QString &caption, Icon icon,
                             const QStringList &choices) {
  shown.push_back({"choice", caption, text + "\n[" + choices.join("|") + "]", icon, owner});
  if (boxAnswers.empty())
    return int(choices.size()) - 1;
  const int a = boxAnswers.front();
  boxAnswers.pop_front();
  return a;
}

bool TScriptedPrompts::InputQuery(QWidget *, const QString &caption, const QString &prompt,
                                  QString &value) {
  shown.push_back({"input", caption, prompt, IconNone});
  if (inputAnswers.empty())
    return false;
  QString a = inputAnswers.front();
  inputAnswers.pop_front();
  if (a.isNull())
    return false;
  value = a;
  return true;
}

QStringList TScriptedPrompts::OpenFiles(QWidget *, const QString &caption, const QString &,
                                        const QString &) {
  shown.push_back({"files", caption, QString(), IconNone});
  if (fileAnswers.empty())
    return {};
  QStringList a = fileAnswers.front();
  fileAnswers.pop_front();
  return a;
}

QString TScriptedPrompts::OpenFile(QWidget *w, const QString &caption, const QString &f,
                                   const QString &d) {
  QStringList l = OpenFiles(w, caption, f, d);
  return l.isEmpty() ? QString() : l.first();
}

QString TScriptedPrompts::SaveFile(QWidget *, const QString &caption, const QString &,
                                   const QString &start) {
  shown.push_back({"save", caption, start, IconNone});
  if (fileAnswers.empty())
    return {};
  const QStringList a = fileAnswers.front();
  fileAnswers.pop_front();
  return a.value(0);
}

QString TScriptedPrompts::BrowseForFolder(QWidget *, const QString &caption,
                                          const QString &startDir) {
  shown.push_back({"folder", caption, startDir, IconNone});
  if (folderAnswers.empty())
    return {};
  QString a = folderAnswers.front();
  folderAnswers.pop_front();
  return a;
}

QStringList TScriptedPrompts::BoxCaptions() const {
  QStringList l;
  for (const auto &s : shown)
    if (s.kind == "box")
      l << s.caption;
  return l;
}

void TTempProgramDir::WriteFile(const QString &rel, const QByteArray &bytes) const {
  QString p = Path(rel);
  QDir().mkpath(QFileInfo(p).path());
  QFile f(p);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    qFatal("cannot write %s", qPrintable(p));
  f.write(bytes);
}

QByteArray TTempProgramDir::ReadFile(const QString &rel) const {
  QFile f(Path(rel));
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return f.readAll();
}

TTestModules::TTestModules(const QString &app, const QString &settings)
    : appPath(app.isEmpty() ? temp.AppPath() : app),
      settingsFile(settings.isEmpty() ? temp.SettingsFile() : settings),
      modules_(std::make_unique<TModules>(appPath, settingsFile)) {}

TTestModules::~TTestModules() = default;

bool WaitFor(int ms, const std::function<bool()> &pred) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    if (pred && pred())
      return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return pred ? pred() : true;
}

QString BuiltProgramDir() { return QStringLiteral(KORVANE_TEST_BINARY_DIR) + "/korvane"; }

QWidget *ActiveModalWidget() { return QApplication::activeModalWidget(); }

void CopyTree(const QString &src, const QString &dest) {
  QDirIterator it(src, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    const QString dst = dest + "/" + QDir(src).relativeFilePath(f);
    QDir().mkpath(QFileInfo(dst).path());
    QFile::copy(f, dst);
  }
}

void CopyProgramDir(const QString &dest) {
  CopyTree(BuiltProgramDir(), dest);
  QFile::setPermissions(dest + "/korvane", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TPrivateBus::TPrivateBus() : daemon_(std::make_unique<QProcess>()) {}

bool TPrivateBus::Start(const QString &folder) {
  const QString exe = QStandardPaths::findExecutable("dbus-daemon");
  if (exe.isEmpty())
    return false;
  QDir().mkpath(folder);
  daemon_->start(exe, {"--session", "--nofork", "--print-address",
                       "--address=unix:path=" + folder + "/bus"});
  if (!daemon_->waitForStarted(5000))
    return false;
  WaitFor(5000, [&] { return daemon_->canReadLine(); });
  address = QString::fromUtf8(daemon_->readLine()).trimmed();
  return !address.isEmpty();
}

TPrivateBus::~TPrivateBus() {
  daemon_->terminate();
  daemon_->waitForFinished(3000);
}

bool OnXServer() { return QGuiApplication::platformName() == "xcb"; }

void RunThisTestOnXServer() {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty())
    GTEST_SKIP() << "no Xvfb here";
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb did not start";
  const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcess self;
  self.setProcessEnvironment(x.Env());
  self.setProcessChannelMode(QProcess::MergedChannels);
  self.start(QCoreApplication::applicationFilePath(),
             {QString("--gtest_filter=%1.%2").arg(t->test_suite_name(), t->name())});
  ASSERT_TRUE(self.waitForStarted(5000));
  const bool ended = self.waitForFinished(60000);
  const QString out = QString::fromLocal8Bit(self.readAll());
  EXPECT_TRUE(ended && self.exitStatus() == QProcess::NormalExit && self.exitCode() == 0 &&
              out.contains("[  PASSED  ] 1 test"))
      << out.toStdString();
}

TWriteError WriteCdPcm(TAudioWriter &writer, const QString &path, const std::vector<int16_t> &pcm) {
  std::vector<double> samples(pcm.size());
  for (size_t i = 0; i < pcm.size(); ++i)
    samples[i] = pcm[i] / 32768.0;
  TWriteError e = writer.Open(path, QString(), {}, qint64(pcm.size() / 2));
  for (size_t at = 0; e == TWriteError::None && at < samples.size();) {
    const size_t n = std::min(samples.size() - at, size_t(writer.BlockFrames()) * 2);
    e = writer.Write(samples.data() + at, qint64(n / 2));
    at += n;
  }
  const TWriteError finished = writer.Finish();
  return e == TWriteError::None ? finished : e;
}
