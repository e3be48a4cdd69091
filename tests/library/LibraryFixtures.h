#pragma once
// Small helpers shared by the library tests.
#include <QApplication>
#include <QByteArray>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "library/Playlist.h"

// A full disk, as the process sees it: writes past bytes fail while this lives.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }

private:
  rlimit old_{};
  void (*handler_)(int);
};

// One record in the written form.
inline QByteArray Song(const QString &path, const QString &artist, const QString &album,
                       const QString &title) {
  return QString("[%1]\r\nArtist=%2\r\nAlbum=%3\r\nTitle=%4\r\n\r\n")
      .arg(path, artist, album, title)
      .toUtf8();
}

// The tree as indented captions in display order; a title also shows its mark
// and, where it differs from the caption, its path.
inline QStringList TreeLines(const QTreeWidget *tree) {
  QStringList out;
  std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *n, int depth) {
    QString line = QString(depth * 2, ' ') + n->text(0);
    if (n->type() == TSongNode::NodeType) {
      const auto *s = static_cast<const TSongNode *>(n);
      line += QString(" <%1 %2>").arg(s->FileName).arg(s->ImageIndex());
    }
    out << line;
    for (int i = 0; i < n->childCount(); ++i)
      walk(n->child(i), depth + 1);
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    walk(tree->topLevelItem(i), 0);
  return out;
}
