#pragma once
// Help file access: the help pages are HTML files in the program folder's
// help/, shown in a help window of the program's own.
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class THelpWindow;

class THelpMod : public QObject {
  Q_OBJECT
public:
  // appPath: the program folder, ending in "/".
  explicit THelpMod(const QString &appPath, QObject *parent = nullptr);
  ~THelpMod() override;

  QString HelpFile; // the help folder: AppPath + "help/"
  // The contents page, where Help > Help and the window's Contents go.
  static constexpr const char *ContentsTopic = "root/default.html";

  // Shows topic (a path inside the help folder, "root/default.html") in the
  // help window, made on the first call and kept above window.
  void ShowTopic(const QString &topic, QWidget *window);
  // The help window, or nullptr before the first topic (or after it went with its owner).
  THelpWindow *Window() const;

private:
  QPointer<THelpWindow> window_;
};

extern THelpMod *HelpMod;
