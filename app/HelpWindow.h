#pragma once
// The help window: the help pages in a browser with Contents, Back and
// Forward. A page that is missing shows a note saying so instead of nothing.
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QKeyEvent;
class QPushButton;

class THelpBrowser : public QTextBrowser {
  Q_OBJECT
public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int type, const QUrl &name) override;
};

class THelpWindow : public QWidget {
  Q_OBJECT
public:
  // contents: the start page's file. Owned by owner, kept above it.
  THelpWindow(const QString &contents, QWidget *owner);

  QPushButton *ButContents, *ButBack, *ButForward;
  THelpBrowser *Browser;

  // Shows the page and brings the window to the front; the first time
  // centred on its owner, afterwards where the user left it.
  void ShowPage(const QUrl &page);

protected:
  void keyPressEvent(QKeyEvent *e) override; // Esc and Ctrl+W close it

private:
  void UpdateCaption();
  QUrl contents_;
};
