#pragma once
// Help file access.
#include <QObject>
#include <QString>

class THelpMod : public QObject {
  Q_OBJECT
public:
  explicit THelpMod(const QString &appPath, QObject *parent = nullptr);
  ~THelpMod() override;
  QString AppPath;
};

extern THelpMod *HelpMod;
