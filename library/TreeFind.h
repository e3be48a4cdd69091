#pragma once
// Finding in the library tree: the artists, albums and titles that match
// every typed word, as a flat list of rows (an artist, its matching albums,
// their matching titles, in the tree's order) that a list view shows in
// place of the tree. The tree itself is not touched, so closing the find
// gives it back exactly as it was.
//
// A song matches when each word is found, ignoring case and accents, in its
// artist's caption, its album's or its own (title and song artist); a word
// may lie inside a longer one. The index is made once from the tree and
// holds its nodes: it must be made anew after any change to the tree.
#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <vector>

class QListView;
class QTreeWidget;
class QTreeWidgetItem;

// The text as the find compares it: case folded, accents dropped.
QString FoldForFind(const QString &text);

class TTreeFind {
public:
  // Indexes every node of tree, on several cores.
  void Index(const QTreeWidget *tree);
  void Clear();
  bool Empty() const { return songs_.empty(); }

  struct TRow {
    QTreeWidgetItem *node;
    int level; // 0 artist, 1 album, 2 title
  };
  // The rows of the nodes that match query (split into words at blanks).
  // An empty query matches nothing. Typing on (each earlier word still inside
  // its successor) searches only the songs the last query matched.
  const std::vector<TRow> &Filter(const QString &query);
  const std::vector<TRow> &Rows() const { return rows_; }

private:
  struct TGroup {
    QTreeWidgetItem *node;
    int parent; // an album's artist; -1 for an artist
    qsizetype text, length; // its folded caption in text_
  };
  struct TSong {
    QTreeWidgetItem *node;
    int album;
    qsizetype text, length;
  };
  QStringView Text(qsizetype at, qsizetype length) const { return QStringView(text_).mid(at, length); }
  void MakeRows(const std::vector<int> &matched);

  std::vector<TGroup> artists_, albums_;
  std::vector<TSong> songs_; // in the tree's order
  QString text_;             // every folded caption, one after the other
  QStringList lastWords_;
  std::vector<int> matched_; // the songs the last query matched, in order
  std::vector<TRow> rows_;
};

// Sets up the list view that shows a find: rows of one height, laid out a
// few thousand at a time while the program is idle, so that a keystroke
// whose matches are a million shows its first screen at once.
void SetUpFindList(QListView *view);

// The rows of a find as a list model: display text, and the level under
// Qt::UserRole.
class TTreeFindModel : public QAbstractListModel {
public:
  explicit TTreeFindModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
  // Shows rows (kept by reference: they must live as long as they are shown).
  void Show(const std::vector<TTreeFind::TRow> *rows);
  QTreeWidgetItem *Node(const QModelIndex &index) const;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;

private:
  const std::vector<TTreeFind::TRow> *rows_ = nullptr;
};
