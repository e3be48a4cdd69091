#include "app/Hlpmod.h"

#include <QUrl>

#include "app/HelpWindow.h"

THelpMod *HelpMod = nullptr;

THelpMod::THelpMod(const QString &appPath, QObject *parent)
    : QObject(parent), HelpFile(appPath + "help/") {
  HelpMod = this;
}

THelpMod::~THelpMod() {
  if (HelpMod == this)
    HelpMod = nullptr;
  delete window_; // null when its owner took it along
}

void THelpMod::ShowTopic(const QString &topic, QWidget *window) {
  if (!window_)
    window_ = new THelpWindow(HelpFile + ContentsTopic, window);
  window_->ShowPage(QUrl::fromLocalFile(HelpFile + topic));
}

THelpWindow *THelpMod::Window() const { return window_; }
