#pragma once
// The About box: the program's title, its version, a link to its web site and
// the credits.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFormAbout : public QDialog {
  Q_OBJECT
public:
  static constexpr const char *WebAddress = "https://korvane.example.org/";
  static constexpr unsigned LinkColor = 0x00FF0000;    // $00BBGGRR: blue
  static constexpr unsigned LinkHotColor = 0x000000FF; // red, with the mouse over it

  explicit TFormAbout(QWidget *parent = nullptr);

  QLabel *Image2, *Label1, *LabVersion, *Label4;
  QPlainTextEdit *Memo1;
  QPushButton *Button1;

  // The version line from four dotted numbers (major.minor.release.build).
  static QString VersionLine(const QString &version);
  void ShowVersion();
  void Button1Click();
  void Label4MouseMove();
  void FormMouseMove();
  void Label4Click();

protected:
  bool eventFilter(QObject *watched, QEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;

private:
  void SetLinkColor(unsigned bgr);
};
