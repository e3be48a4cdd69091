#pragma once
// Small helpers shared by the library tests.
#include <QApplication>
#include <QByteArray>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "TestHelpers.h"
#include "library/Playlist.h"

// One record in the written form.
inline QByteArray Song(const QString &path, const QString &artist, const QString &album,
                       const QString &title) {
  return QString("[%1]\r\nArtist=%2\r\nAlbum=%3\r\nTitle=%4\r\n\r\n")
      .arg(path, artist, album, title)
      .toUtf8();
}

// One record of any lines, in the order given.
inline QByteArray Record(const QString &path, const std::vector<std::pair<QString, QString>> &lines) {
  QString out = "[" + path + "]\r\n";
  for (const auto &[name, value] : lines)
    out += name + "=" + value + "\r\n";
  return (out + "\r\n").toUtf8();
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
